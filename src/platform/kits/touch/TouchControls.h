#pragma once
// The on-screen touch controls: where they are (canvas pixels, 1280 x 720), whether they are shown and
// where the stick's knob sits. The window build's input router owns the fingers and writes the state;
// TouchControlsView draws it as UI widgets, so every backend and the console's `ui` see the controls.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"

namespace gw {

class Shapes;
class Text;

struct TouchLayout {
    struct Circle {
        Vec2 centre;
        float radius;
        bool contains(Vec2 p) const {
            const Vec2 d = p - centre;
            return d.x * d.x + d.y * d.y <= radius * radius;
        }
    };
    Circle moveStick{{170, 550}, 110};
    Circle fire{{1150, 560}, 70};
    Circle aim{{1010, 620}, 50};
    Circle use{{1150, 400}, 50};
    float lookAreaLeft = 640; ///< the right half, outside the buttons, turns the view
};

class TouchControlsState : public EngineSystem {
  public:
    static constexpr float kKnobRadius = 40;

    const TouchLayout& layout() const { return layout_; }
    // Shown once a finger has touched the screen while no game controller is connected.
    bool shown() const { return shown_; }
    void setShown(bool shown) { shown_ = shown; }
    // The stick's knob offset from its centre, canvas pixels.
    Vec2 knob() const { return knob_; }
    void setKnob(Vec2 offset) { knob_ = offset; }

  private:
    TouchLayout layout_;
    bool shown_ = false;
    Vec2 knob_{0, 0};
};

// Draws the controls into the Shapes widget on its object (view box: the 1280 x 720 canvas) and labels
// the buttons with child texts; empty while the controls are not shown.
class TouchControlsView : public Behaviour {
  public:
    const char* typeName() const override { return "TouchControlsView"; }

    void redraw();

  protected:
    void awake() override;
    void lateUpdate() override { redraw(); }

  private:
    Handle<Shapes> shapes_;
    std::vector<Handle<Text>> labels_;
    bool drawnShown_ = false;
};

} // namespace gw
