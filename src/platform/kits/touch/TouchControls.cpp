/*
 * Draws the touch controls from the shared TouchControlsState. On waking, the view prepares a
 * Shapes widget and one hidden label per button; each lateUpdate then redraws circles, rims and
 * knob from the state. Labels persist between frames, while the shapes are cleared and added
 * afresh.
 */
#include "platform/kits/touch/TouchControls.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace gw {

namespace {

constexpr Color kFill{1, 1, 1, 40.0f / 255}, kRim{1, 1, 1, 120.0f / 255}, kKnob{1, 1, 1, 110.0f / 255};

} // namespace

void TouchControlsView::awake() {
    Shapes* shapes = object().getComponent<Shapes>();
    if (!shapes) shapes = &object().addComponent<Shapes>();
    shapes->setViewBox({1280, 720});
    shapes_ = *shapes;
    const TouchLayout layout;
    const struct {
        const TouchLayout::Circle* circle;
        const char* label;
    } buttons[] = {{&layout.fire, "FIRE"}, {&layout.aim, "AIM"}, {&layout.use, "USE"}};
    for (const auto& b : buttons) {
        Object& o = object().scene().createObject(std::string("Touch ") + b.label, object());
        auto& rect = o.addComponent<RectLayout>();
        rect.setAnchors({0, 0}, {0, 0});
        rect.setAnchoredPosition(b.circle->centre);
        // The size is the full diameter, so a radius of 70 gives a 140 x 140 label box over the
        // button.
        rect.setSize({2 * b.circle->radius, 2 * b.circle->radius});
        Text& text = o.addComponent<Text>();
        text.setText(b.label);
        text.setFontSize(18);
        text.setColor({1, 1, 1, 200.0f / 255});
        text.setAlignment(TextAlignment::Center);
        // Starts hidden to match drawnShown_ being false; redraw touches the labels only when the
        // shown flag differs from it.
        o.setActive(false);
        labels_.emplace_back(text);
    }
}

void TouchControlsView::redraw() {
    const TouchControlsState& state = engine().system<TouchControlsState>();
    Shapes& s = *shapes_;
    // Cleared before the shown test, so hiding the controls leaves no old circles behind.
    s.clear();
    if (state.shown() != drawnShown_) {
        drawnShown_ = state.shown();
        for (const Handle<Text>& label : labels_)
            label->object().setActive(drawnShown_);
    }
    if (!state.shown()) return;
    const TouchLayout& l = state.layout();
    for (const TouchLayout::Circle* c : {&l.moveStick, &l.fire, &l.aim, &l.use}) {
        s.addCircle(c->centre, c->radius, kFill);
        s.addRing(c->centre, c->radius, kRim, 2);
    }
    // Added last, after the stick's own circle, and moved from its centre by the knob offset.
    s.addCircle(l.moveStick.centre + state.knob(), TouchControlsState::kKnobRadius, kKnob);
}

} // namespace gw
