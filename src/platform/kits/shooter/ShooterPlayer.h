#pragma once
// The player component: the weapon holder and main camera, the aiming (zoomed) flag, hit points and
// death, the use action, and the bullet-time easing of the global time scale.
//
// Death: hit points at 0 start the fail routine, which waits 0.8 s of game time, calls levelFailHook,
// then freezes the game (time scale 0). Bullet time (on by default): each frame a time scale above 0
// and below 1 rises by 3 x the frame's game time, and is set to exactly 1 once within 0.05 of 1.
// Use: a ray from the main camera, useReach long, against everything but the player: on a layer-13
// NpcCommandTarget that accepts the command it is commanded once per press; on layer-0 ground the NPC
// registry ("NPC Manager") moves the group to the hit point.
#include <array>
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/Damageable.h"

namespace gw {

class PlayerInput;
class PlayerWalker;
class WeaponInventory;

class ShooterPlayer : public Behaviour, public Damageable {
  public:
    const char* typeName() const override { return "ShooterPlayer"; }

    // --- Set by the scene ---
    Handle<Object> weaponObj; ///< the weapon holder (inventory, sway)
    Handle<Object> cameraObj; ///< the main camera (aim and use rays start here)
    bool removeRoot = true;   ///< the player leaves its rig parent when it starts (root removed)
    float useReach = 30.0f;   ///< metres
    bool bulletTime = true;
    std::function<void()> levelFailHook; ///< the level flow's level-failed call

    // --- State ---
    float hitPoints = kMaximumHitPoints;
    bool zoomed = false; ///< aiming down the sights
    bool dead = false;
    bool invulnerable = false; ///< the console's god mode
    float lastDamageTime = -10.0f;
    static constexpr float kMaximumHitPoints = 100.0f;
    // For the HUD: counts that only grow, so a reader sees every change however often it looks.
    static constexpr int kRememberedAttackers = 4;
    int hitsTaken = 0; ///< blows that hurt the player
    // Where the last blows came from: blow n (counting from 0) at [n % kRememberedAttackers].
    std::array<Vec3, kRememberedAttackers> attackerPositions{};
    int hitsDealt = 0;  ///< the player's shots and swings that hurt something alive
    int killsDealt = 0; ///< ... and those that killed it

    void applyDamage(float amount, Vec3 attackerPosition, Object* attacker, DamageKind kind) override;
    float currentHitPoints() const override { return hitPoints; }
    void useAction();
    PlayerWalker* walker() const;
    WeaponInventory* inventory() const;

  protected:
    void start() override;
    void update() override;

  private:
    Routine failRoutine();
    Handle<PlayerInput> input_;
    Handle<PlayerWalker> walker_;
};

} // namespace gw
