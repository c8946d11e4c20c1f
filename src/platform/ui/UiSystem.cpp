/*
 * Answers questions about the visible UI by walking the enabled canvases: the draw list, the hit
 * test, the console's commands and the focus share walk(), so they agree on what is shown and in
 * which order. walk() sorts the root canvases, derives each object's frame from its parent's and
 * hands both to a visitor. The focus functions sit on top: reachableButtons() collects candidates,
 * checks each with buttonAt(), and the focus moves choose from that list. The walk keeps its state
 * in buffers of the system, even in const functions, so one walk has to end before the next
 * begins.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace gw {

namespace {

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// Four decimals: enough for a fill, and 0.3f reads 0.3 rather than 0.30000001192092896.
double rounded(float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; }

} // namespace

void UiSystem::addCanvas(Canvas& canvas) {
    // A canvas added twice keeps its first place; a second entry would make the walk visit it, and
    // draw it, twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UiSystem::removeCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

void UiSystem::sortedRoots(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_) {
        // Nested canvases are left out here because walk() reaches them as children of their root.
        if (!c->isActiveAndEnabled() || !c->isRoot()) continue;
        // Insertion keeps the wake order among equal sort orders, and allocates nothing once warm.
        auto at = std::upper_bound(out.begin(), out.end(), c->sortOrder(),
                                   [](int order, const Canvas* other) { return order < other->sortOrder(); });
        // Canvases woken as A (order 5), B (0), C (5) build up as A, then B A, then B A C:
        // upper_bound puts C after its equal A.
        out.insert(at, c);
    }
}

// Depth first with an explicit stack in place of recursion. The visitor returns false to end the
// whole walk, the remaining canvases included. It must not start another walk, which would clear
// roots_ and walkStack_ under this one.
template <class Visit> void UiSystem::walk(Visit&& visit) const {
    sortedRoots(roots_);
    for (const Canvas* root : roots_) {
        const Object& rootObject = root->object();
        const UiFrame rootFrame = canvasFrame(root->referenceResolution());
        if (!visit(rootObject, rootFrame, *root)) return;
        walkStack_.clear();
        // Children go on the stack last to first, so the first is popped first. With children a
        // and b, a is popped, its own children land above b, and the whole of a's subtree is done
        // before b.
        const auto pushChildren = [this](const Object& parent, const UiFrame& frame) {
            const auto& children = parent.transform().children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                walkStack_.push_back({&(*it)->object(), frame});
        };
        pushChildren(rootObject, rootFrame);
        while (!walkStack_.empty()) {
            // A copy, not a reference: the entry is popped at once, and pushChildren() below may
            // overwrite its slot or move the buffer.
            const WalkEntry entry = walkStack_.back();
            walkStack_.pop_back();
            const Object& o = *entry.object;
            // Skipping an object here drops its whole subtree, since its children are never
            // pushed.
            if (!o.activeInHierarchy() || o.isDestroyed()) continue;
            // A disabled inner canvas hides everything below it. An enabled one is laid out like
            // any other child, and the visitor still gets the outermost canvas as root.
            if (const auto* inner = o.getComponent<Canvas>(); inner && !inner->isEnabled()) continue;
            const UiFrame frame = childFrame(entry.parentFrame, o);
            if (!visit(o, frame, *root)) return;
            pushChildren(o, frame);
        }
    }
}

void UiSystem::collectDrawItems(std::vector<UiDrawItem>& out) const {
    out.clear();
    walk([&out](const Object& o, const UiFrame& frame, const Canvas& root) {
        const float scale = std::min(frame.scale.x, frame.scale.y);
        for (const auto& c : o.components()) {
            // Checked per component: the walk only vouches for the object, and one object may
            // carry several widgets, which come out in component order.
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* image = dynamic_cast<const Image*>(c.get()))
                out.push_back({&root, image, nullptr, nullptr, frame.rect(), scale});
            else if (const auto* text = dynamic_cast<const Text*>(c.get()))
                out.push_back({&root, nullptr, text, nullptr, frame.rect(), scale});
            else if (const auto* shapes = dynamic_cast<const Shapes*>(c.get()))
                out.push_back({&root, nullptr, nullptr, shapes, frame.rect(), scale});
        }
        return true;
    });
}

// The walk runs to its end and later hits overwrite earlier ones, so what remains is the topmost
// hit.
Button* UiSystem::buttonAt(float x, float y) const {
    const Object* hitObject = nullptr;
    Button* hitButton = nullptr;
    walk([&](const Object& o, const UiFrame& frame, const Canvas&) {
        // A miss skips only this object: its children are still tested, as they may reach outside
        // their parent's rectangle.
        if (!frame.rect().contains(x, y)) return true;
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* button = dynamic_cast<Button*>(c.get())) {
                hitObject = &o;
                hitButton = button;
            } else if (const auto* image = dynamic_cast<const Image*>(c.get());
                       image && image->blocksPointer()) {
                hitObject = &o;
                // Forgetting the button found so far is what makes a blocking image shut out the
                // buttons beneath it.
                hitButton = nullptr;
            }
        }
        return true;
    });
    // A hit object without a hit button means that a blocking image came last. If it is part of a
    // button, such as a background listed after the Button on the same object, the lookup below
    // gives the pointer back to that button.
    if (hitButton || !hitObject) return hitButton;
    Button* owner = hitObject->getComponentInParent<Button>();
    return owner && owner->isShown() ? owner : nullptr;
}

bool UiSystem::pointerWanted() const {
    bool wanted = false;
    walk([&](const Object& o, const UiFrame&, const Canvas&) {
        for (const auto& c : o.components())
            if (const auto* b = dynamic_cast<const Button*>(c.get());
                b && b->isActiveAndEnabled() && b->interactable() && b->needsPointer())
                wanted = true;
        // One such button settles the answer, so the walk ends there.
        return !wanted;
    });
    return wanted;
}

void UiSystem::reachableButtons(std::vector<Reachable>& out) const {
    out.clear();
    // Candidates are gathered first and tested after the walk, because buttonAt() walks too and
    // would wreck a walk still under way.
    std::vector<Reachable> all;
    walk([&](const Object& o, const UiFrame& frame, const Canvas&) {
        for (const auto& c : o.components())
            if (auto* b = dynamic_cast<Button*>(c.get()); b && b->isActiveAndEnabled() && b->interactable()) {
                // The centre stands for the whole button: a rectangle at (10, 20) of 100 x 40 is
                // tested at (60, 40), and a button covered only at its edges still counts.
                const PixelRect r = frame.rect();
                all.push_back({b, {r.x + r.width * 0.5f, r.y + r.height * 0.5f}});
            }
        return true;
    });
    for (const Reachable& r : all)
        if (buttonAt(r.centre.x, r.centre.y) == r.button) out.push_back(r);
}

Button* UiSystem::firstFocus(const std::vector<Reachable>& buttons) const {
    for (const Reachable& r : buttons)
        if (r.button->needsPointer()) return r.button;
    return buttons.empty() ? nullptr : buttons.front().button;
}

const Button* UiSystem::focusTarget() const { return focus_.get(); }

// Leaves focus_ as it is when the button cannot be reached, so a button covered by a panel is
// focused again once the panel is gone, unless the focus has been moved meanwhile.
Button* UiSystem::focused() const {
    Button* b = focus_.get();
    if (!b || !b->canPress()) return nullptr;
    reachableButtons(reachable_);
    for (const Reachable& r : reachable_)
        if (r.button == b) return b;
    return nullptr;
}

bool UiSystem::moveFocus(FocusMove move) {
    reachableButtons(reachable_);
    const Reachable* from = nullptr;
    for (const Reachable& r : reachable_)
        if (r.button == focus_.get()) from = &r;
    // Also the case when the focused button is hidden or covered: the move then starts afresh and
    // the direction is ignored.
    if (!from) {
        Button* first = firstFocus(reachable_);
        focus_ = first ? Handle<Button>(*first) : Handle<Button>();
        return first != nullptr;
    }
    // The nearest button whose centre lies that way, sideways distance counting double.
    const Reachable* best = nullptr;
    // A button 100 straight down scores 100; one 60 down and 30 to the side scores 60 + 2 * 30 =
    // 120, so the first wins. On equal scores the one drawn earlier stays.
    float bestScore = 0;
    for (const Reachable& r : reachable_) {
        const Vec2 d = r.centre - from->centre;
        float along = 0, across = 0;
        switch (move) {
        case FocusMove::Up:
            along = -d.y, across = d.x;
            break;
        case FocusMove::Down:
            along = d.y, across = d.x;
            break;
        case FocusMove::Left:
            along = -d.x, across = d.y;
            break;
        case FocusMove::Right:
            along = d.x, across = d.y;
            break;
        }
        // Drops the focused button itself (distance 0), buttons behind it, and those level with it
        // to within a pixel.
        if (along <= 1) continue;
        const float score = along + 2 * std::fabs(across);
        if (!best || score < bestScore) {
            best = &r;
            bestScore = score;
        }
    }
    // With nothing that way the focus stays put and the result is still true: false means only
    // that no button is reachable.
    if (best) focus_ = *best->button;
    return true;
}

bool UiSystem::pressFocused() {
    Button* b = focused();
    if (!b) {
        // focused() can return before it refreshes reachable_, so the list is built again before
        // choosing from it.
        reachableButtons(reachable_);
        b = firstFocus(reachable_);
    }
    if (!b) return false;
    focus_ = *b;
    return b->press();
}

bool UiSystem::pressCancel() {
    reachableButtons(reachable_);
    // The list is in drawing order, so going backwards meets the topmost cancel button first.
    for (auto it = reachable_.rbegin(); it != reachable_.rend(); ++it)
        if (it->button->isCancel()) return it->button->press();
    return false;
}

// Searches by handler or by object name, as byHandler says; the other argument is ignored. The
// first match in drawing order wins. The flag matters only when the result is null, to tell a
// greyed-out button from a missing one.
Button* UiSystem::findShown(std::string_view handler, std::string_view objectName, bool byHandler,
                            bool& sawNotInteractable) const {
    Button* found = nullptr;
    sawNotInteractable = false;
    walk([&](const Object& o, const UiFrame&, const Canvas&) {
        if (!byHandler && o.name() != objectName) return true;
        for (const auto& c : o.components()) {
            auto* button = dynamic_cast<Button*>(c.get());
            if (!button || !button->isActiveAndEnabled()) continue;
            if (byHandler && button->handler() != handler) continue;
            if (!button->interactable()) {
                sawNotInteractable = true;
                // The search goes on, since a later button with the same handler or object name
                // may be pressable.
                continue;
            }
            found = button;
            return false;
        }
        return true;
    });
    return found;
}

void UiSystem::setTextScale(float scale) {
    // The negated range test refuses NaN as well.
    if (!(scale >= kMinTextScale && scale <= kMaxTextScale)) {
        Log::error("UI: text scale " + std::to_string(scale) + " refused (0.5 to 3)");
        return;
    }
    textScale_ = scale;
}

bool UiSystem::pressButton(std::string_view handler, std::string& error) {
    if (handler.empty()) {
        error = "button: no handler given";
        return false;
    }
    bool notInteractable = false;
    if (Button* button = findShown(handler, {}, true, notInteractable)) {
        button->press();
        return true;
    }
    if (notInteractable) {
        error = "button: the button bound to " + inQuotes(handler) + " is not interactable";
        return false;
    }
    error = "button: no visible button bound to " + inQuotes(handler);
    // Only the message depends on this second search: it looks beyond the shown buttons and names
    // the first one bound to the handler.
    std::vector<Button*> all;
    Engine::current().findObjectsOfType<Button>(all, true);
    for (const Button* b : all) {
        if (b->handler() == handler) {
            error += " (hidden: the one on " + inQuotes(b->name()) + ")";
            break;
        }
    }
    return false;
}

bool UiSystem::click(std::string_view objectName, std::string& error) {
    bool notInteractable = false;
    if (Button* button = findShown({}, objectName, false, notInteractable)) {
        button->press();
        return true;
    }
    if (notInteractable) {
        error = "click: the button on " + inQuotes(objectName) + " is not interactable";
        return false;
    }
    // The press has already failed; this only picks the reason, from no such object, through a
    // button that is not shown, to an object without a button.
    const Object* object = Engine::current().find(objectName);
    if (!object)
        error = "click: no active object named " + inQuotes(objectName);
    else if (object->getComponent<Button>())
        error = "click: the button on " + inQuotes(objectName) +
                " is not visible (disabled or no enabled canvas)";
    else
        error = "click: " + inQuotes(objectName) + " has no button";
    return false;
}

PixelRect UiSystem::toScreen(const Canvas& canvas, PixelRect r) const {
    if (!screenSet_) return r;
    // The canvas is scaled uniformly to fit the screen and centred in it.
    const Vec2 res = canvas.referenceResolution();
    // The smaller ratio fits the canvas whole. An 800 x 600 canvas on a 1920 x 1080 screen gets
    // min(2.4, 1.8) = 1.8 and is 1440 wide, leaving 240 on each side, so canvas point (100, 100)
    // lands on (420, 180).
    const float scale = std::min(screenSize_.x / res.x, screenSize_.y / res.y);
    const Vec2 offset{(screenSize_.x - res.x * scale) * 0.5f, (screenSize_.y - res.y * scale) * 0.5f};
    return {offset.x + r.x * scale, offset.y + r.y * scale, r.width * scale, r.height * scale};
}

void UiSystem::shownButtons(std::vector<const Button*>& out) const {
    out.clear();
    walk([&out](const Object& o, const UiFrame&, const Canvas&) {
        for (const auto& c : o.components())
            if (c->isActiveAndEnabled())
                if (const auto* button = dynamic_cast<const Button*>(c.get())) out.push_back(button);
        return true;
    });
}

std::string UiSystem::describe() const {
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    nlohmann::ordered_json images = nlohmann::ordered_json::array();
    nlohmann::ordered_json drawings = nlohmann::ordered_json::array();
    walk([&](const Object& o, const UiFrame& frame, const Canvas& root) {
        const PixelRect r = toScreen(root, frame.rect());
        const auto rect = [&r] {
            return nlohmann::ordered_json::array(
                {std::lround(r.x), std::lround(r.y), std::lround(r.width), std::lround(r.height)});
        };
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* text = dynamic_cast<const Text*>(c.get())) {
                texts.push_back({{"object", o.name()}, {"text", text->text()}, {"rect", rect()}});
            } else if (const auto* button = dynamic_cast<const Button*>(c.get())) {
                buttons.push_back({{"object", o.name()},
                                   {"handler", button->handler()},
                                   {"interactable", button->interactable()},
                                   {"rect", rect()}});
                // The key is present only on the focused button, by the handle alone, without a
                // reach test.
                if (button == focus_.get()) buttons.back()["focused"] = true;
            } else if (const auto* image = dynamic_cast<const Image*>(c.get())) {
                // Plain, full images are left out, so the line holds only those whose fill says
                // something.
                if (image->fillAmount() < 1 || image->fillMethod() != FillMethod::None)
                    images.push_back({{"object", o.name()}, {"fill", rounded(image->fillAmount())}});
            } else if (const auto* shapes = dynamic_cast<const Shapes*>(c.get())) {
                // Reading shapes() runs a pending painter first, so the count is that of the fresh
                // drawing.
                drawings.push_back(
                    {{"object", o.name()}, {"shapes", shapes->shapes().size()}, {"rect", rect()}});
            }
        }
        return true;
    });
    nlohmann::ordered_json line = {{"texts", std::move(texts)},
                                   {"buttons", std::move(buttons)},
                                   {"images", std::move(images)},
                                   {"drawings", std::move(drawings)}};
    // Names and texts come from the scene: replace bad UTF-8 instead of failing the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace gw
