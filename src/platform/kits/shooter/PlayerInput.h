#pragma once
// The player's input component: one sample of the engine's Input per frame, taken before the per-frame
// calls (ShooterSystem), so every reader of a frame sees the same presses. Keyboard and mouse, gamepad,
// touch controls, the console and the bot all feed the same engine Input names:
//
//   axes  "Horizontal", "Vertical"   move x (right +) and y (forward +), each clamped to [-1, 1]
//         "Mouse X", "Mouse Y"       look deltas in degrees this frame (right +, up +) from the mouse,
//                                    the console and the bot, scaled by the look component's
//                                    sensitivity; the backend marks them per frame
//         "Touch Look X/Y", "Pad Look X/Y"  the same from a finger and from a pad's right stick, each
//                                    scaled by its own sensitivity
//         "Lean"                     -1 (left) .. 1 (right); keys "q" and "e" add -1 and +1
//   keys  action name or its key:    "fire" "mouse0", "aim" "mouse1", "use" "f", "jump" "space",
//                                    "crouch" "c", "prone" "z", "sprint" "left shift", "reload" "r",
//                                    "grenade" "g", "melee" "b", "view" "tab" (camera toggle),
//                                    "weapon1".."weapon5" "1".."5" (weapon slots 0..4)
//         "Mouse Scroll Wheel"       (per frame) down: the next owned weapon, up: the one before
#include <memory>

#include "platform/core/Behaviour.h"

namespace gw {

class Input;

class PlayerInput : public Behaviour {
  public:
    PlayerInput();
    ~PlayerInput() override;
    const char* typeName() const override { return "PlayerInput"; }

    bool toggleCameraPressed = false; ///< the camera toggle went down this frame
    bool toggleCameraHeld = false;
    float moveX = 0; ///< [Limit: -1..1]
    float moveY = 0; ///< [Limit: -1..1]
    float lookX = 0; ///< degrees this frame, before sensitivity
    float lookY = 0;
    float touchLookX = 0, touchLookY = 0; ///< degrees this frame from a finger, before sensitivity
    float padLookX = 0, padLookY = 0;     ///< ... from a pad
    float lean = 0;                       ///< [Limit: -1..1]
    bool firePressed = false;
    bool fireHeld = false;
    bool aimHeld = false;
    bool usePressed = false;
    bool jumpPressed = false;
    bool crouchPressed = false;
    bool pronePressed = false;
    bool sprintHeld = false;
    bool reloadPressed = false;
    bool grenadeHeld = false;
    bool meleePressed = false;
    int slotPressed = -1; ///< weapon slot whose key went down this frame, or -1
    int slotStep = 0;     ///< +1 the next owned weapon, -1 the one before, 0 neither (the wheel)

    // A cut scene holds the player: while set, every value reads as if nothing were pressed, and the
    // soldiers hold their fire at the player (who cannot answer it).
    bool held = false;

    // Reads every value from `input` (ShooterSystem calls this once per frame).
    void sample(const Input& input);
    // An input with nothing pressed: what a held or switched-off player reads.
    static const Input& nothingPressed();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    struct Ids;
    std::unique_ptr<Ids> ids_; // the names above, resolved for `idsFor_`
    const Input* idsFor_ = nullptr;
};

} // namespace gw
