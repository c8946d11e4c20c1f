#include "platform/kits/shooter/PlayerInput.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/ShooterSystem.h"
#include "platform/kits/touch/TouchAxes.h"
#include "platform/math/MathUtil.h"

namespace gw {

namespace {

bool held(const Input& in, const char* action, const char* key) {
    return in.keyHeld(action) || in.keyHeld(key);
}
bool down(const Input& in, const char* action, const char* key) {
    return in.keyDown(action) || in.keyDown(key);
}

} // namespace

void PlayerInput::sample(const Input& in) {
    moveX = math::clamp(in.axis("Horizontal"), -1, 1);
    moveY = math::clamp(in.axis("Vertical"), -1, 1);
    lookX = in.axis("Mouse X");
    lookY = in.axis("Mouse Y");
    touchLookX = in.axis("Touch Look X");
    touchLookY = in.axis("Touch Look Y");
    padLookX = in.axis("Pad Look X");
    padLookY = in.axis("Pad Look Y");
    lean = math::clamp(in.axis("Lean") + (in.keyHeld("e") ? 1.0f : 0.0f) - (in.keyHeld("q") ? 1.0f : 0.0f),
                       -1, 1);
    toggleCameraPressed = down(in, "view", "tab");
    toggleCameraHeld = held(in, "view", "tab");
    firePressed = down(in, "fire", "mouse0");
    fireHeld = held(in, "fire", "mouse0");
    aimHeld = held(in, "aim", "mouse1");
    usePressed = down(in, "use", "f");
    jumpPressed = down(in, "jump", "space");
    crouchPressed = down(in, "crouch", "c");
    pronePressed = down(in, "prone", "z");
    sprintHeld = held(in, "sprint", "left shift");
    reloadPressed = down(in, "reload", "r");
    grenadeHeld = held(in, "grenade", "g");
    meleePressed = down(in, "melee", "b");
    static constexpr const char* kSlotActions[] = {"weapon1", "weapon2", "weapon3", "weapon4", "weapon5"};
    static constexpr const char* kSlotKeys[] = {"1", "2", "3", "4", "5"};
    slotPressed = -1;
    for (int i = 0; i < 5; ++i)
        if (down(in, kSlotActions[i], kSlotKeys[i])) slotPressed = i;
    const float wheel = in.axis(TouchAxes::kScrollWheel);
    slotStep = wheel < 0 ? 1 : wheel > 0 ? -1 : 0;
}

void PlayerInput::onEnable() { engine().system<ShooterSystem>().add(*this); }

void PlayerInput::onDisable() {
    engine().system<ShooterSystem>().remove(*this);
    static const Input kNoInput;
    sample(kNoInput); // no key stays held while the component is off
}

} // namespace gw
