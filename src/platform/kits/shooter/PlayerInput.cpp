/*
 * Turns one Input into the plain fields the shooter code reads, with an action counting as pressed
 * when either its name or its key is. Names are resolved to ids once per Input object, so the
 * per-frame sample does no lookups by string. Enabling registers the component with ShooterSystem,
 * which then calls sample; disabling unregisters it and samples an empty Input, which brings the
 * fields back to rest.
 */
#include "platform/kits/shooter/PlayerInput.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/ShooterSystem.h"
#include "platform/kits/touch/TouchAxes.h"
#include "platform/math/MathUtil.h"

namespace gw {

namespace {

// The order must match kAxisNames, because Ids pairs the two by index.
enum Axis {
    Horizontal,
    Vertical,
    MouseX,
    MouseY,
    TouchLookX,
    TouchLookY,
    PadLookX,
    PadLookY,
    Lean,
    ScrollWheel,
    AxisCount
};
constexpr std::string_view kAxisNames[AxisCount] = {
    "Horizontal",   "Vertical",   "Mouse X",    "Mouse Y", "Touch Look X",
    "Touch Look Y", "Pad Look X", "Pad Look Y", "Lean",    TouchAxes::kScrollWheel};
// Each action with its key; the two lean keys have no action name.
enum Action {
    View,
    Fire,
    Aim,
    Use,
    Jump,
    Crouch,
    Prone,
    Sprint,
    Reload,
    Grenade,
    Melee,
    Slot1,
    // Leaves room for five consecutive slot actions, so weapon slot i is Slot1 + i although only
    // the first has an enumerator.
    ActionCount = Slot1 + 5
};
constexpr const char* kActionNames[ActionCount][2] = {
    {"view", "tab"},   {"fire", "mouse0"}, {"aim", "mouse1"}, {"use", "f"},
    {"jump", "space"}, {"crouch", "c"},    {"prone", "z"},    {"sprint", "left shift"},
    {"reload", "r"},   {"grenade", "g"},   {"melee", "b"},    {"weapon1", "1"},
    {"weapon2", "2"},  {"weapon3", "3"},   {"weapon4", "4"},  {"weapon5", "5"}};

} // namespace

struct PlayerInput::Ids {
    Input::Id axes[AxisCount];
    Input::Id actions[ActionCount][2];
    Input::Id leanRight, leanLeft;
    explicit Ids(const Input& in) {
        for (int a = 0; a < AxisCount; ++a)
            axes[a] = in.axisId(kAxisNames[a]);
        for (int a = 0; a < ActionCount; ++a)
            for (int k = 0; k < 2; ++k)
                actions[a][k] = in.keyId(kActionNames[a][k]);
        leanRight = in.keyId("e");
        leanLeft = in.keyId("q");
    }
};

PlayerInput::PlayerInput() = default;
PlayerInput::~PlayerInput() = default;

void PlayerInput::sample(const Input& in) {
    // Names are resolved once for the Input read (the engine's, or the empty one while disabled).
    if (!ids_ || idsFor_ != &in) {
        ids_ = std::make_unique<Ids>(in);
        idsFor_ = &in;
    }
    // The ids belong to the Input they were resolved from, so a change of address above rebuilds
    // them before anything is read.
    const Ids& id = *ids_;
    // Inside this function the name means the lambda and hides the member flag, which sampling
    // neither reads nor changes.
    const auto held = [&](Action a) { return in.keyHeld(id.actions[a][0]) || in.keyHeld(id.actions[a][1]); };
    const auto down = [&](Action a) { return in.keyDown(id.actions[a][0]) || in.keyDown(id.actions[a][1]); };
    moveX = math::clamp(in.axis(id.axes[Horizontal]), -1, 1);
    moveY = math::clamp(in.axis(id.axes[Vertical]), -1, 1);
    lookX = in.axis(id.axes[MouseX]);
    lookY = in.axis(id.axes[MouseY]);
    touchLookX = in.axis(id.axes[TouchLookX]);
    touchLookY = in.axis(id.axes[TouchLookY]);
    padLookX = in.axis(id.axes[PadLookX]);
    padLookY = in.axis(id.axes[PadLookY]);
    // The axis and keys add up before the clamp: 0.5 on the axis with "e" held gives 1.5, cut to
    // 1, while both keys together cancel out.
    lean = math::clamp(in.axis(id.axes[Lean]) + (in.keyHeld(id.leanRight) ? 1.0f : 0.0f) -
                           (in.keyHeld(id.leanLeft) ? 1.0f : 0.0f),
                       -1, 1);
    toggleCameraPressed = down(View);
    toggleCameraHeld = held(View);
    firePressed = down(Fire);
    fireHeld = held(Fire);
    aimHeld = held(Aim);
    usePressed = down(Use);
    jumpPressed = down(Jump);
    crouchPressed = down(Crouch);
    pronePressed = down(Prone);
    sprintHeld = held(Sprint);
    reloadPressed = down(Reload);
    grenadeHeld = held(Grenade);
    meleePressed = down(Melee);
    // Starts from "none" on each sample. The loop does not stop at a match, so of two slot keys
    // going down in one frame the higher slot wins.
    slotPressed = -1;
    for (int i = 0; i < 5; ++i)
        if (down(static_cast<Action>(Slot1 + i))) slotPressed = i;
    const float wheel = in.axis(id.axes[ScrollWheel]);
    // Only the sign counts, so a fast spin still moves one weapon per frame.
    slotStep = wheel < 0 ? 1 : wheel > 0 ? -1 : 0;
}

void PlayerInput::onEnable() { engine().system<ShooterSystem>().add(*this); }

const Input& PlayerInput::nothingPressed() {
    // One instance per thread that outlives the call, so the returned reference stays valid and
    // its address can serve as the cache key in sample.
    static thread_local const Input kNoInput;
    return kNoInput;
}

void PlayerInput::onDisable() {
    engine().system<ShooterSystem>().remove(*this);
    sample(nothingPressed()); // no key stays held while the component is off
}

} // namespace gw
