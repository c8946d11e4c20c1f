#pragma once
// The walker: moves the player's body capsule against the physics world. Walk, sprint, crouch and prone
// (each stance a lower capsule), jump, gravity, the falling distance, lean with a lean point object and
// its collider, and the head height the camera follows.
//
// The player object's position is the capsule's centre (NPCs aim at position + up x 0.25 x height);
// changing stance keeps the feet where they are. The body turns with the look pivot's yaw. The move is a
// collide-and-slide of capsule casts of the body's own capsule, with a step-up and a ground snap.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/ShooterLayers.h"

namespace gw {

class CapsuleCollider;
class Collider;
class PhysicsWorld;
class PlayerInput;
class PlayerLook;
class ShooterPlayer;

class PlayerWalker : public Behaviour {
  public:
    const char* typeName() const override { return "PlayerWalker"; }

    // --- Set by the scene ---
    Handle<Object> mainObject;       ///< the rig's root object (the player's parent unless root-removed)
    Handle<Object> leanObj;          ///< the lean point (a child of the player)
    Handle<Collider> leanCol;        ///< its collider, enabled while leaning
    Handle<CapsuleCollider> capsule; ///< the body capsule; found on the player object when unset
    Handle<PlayerLook> look;         ///< the pivot's look component; found in the scene when unset
    float walkSpeed = 4.0f;          ///< m/s [Limit: >= 0]
    float sprintSpeed = 7.0f;        ///< m/s, forward only, standing
    float crouchSpeed = 2.0f;        ///< m/s
    float proneSpeed = 1.0f;         ///< m/s
    float standingHeight = 2.0f;     ///< capsule heights per stance [Limit: >= 2 x radius]
    float crouchHeight = 1.2f;
    float proneHeight = 0.8f;
    float headRoom = 0.3f;            ///< eyes below the capsule top
    float jumpSpeed = 5.5f;           ///< m/s upward at take-off
    float gravity = 20.0f;            ///< m/s^2
    float stepHeight = 0.35f;         ///< ledges this high are stepped onto
    float maxSlope = 50.0f;           ///< degrees; steeper ground is a wall
    float leanDistance = 0.5f;        ///< sideways head offset at full lean, metres
    float leanAngle = 5.0f;           ///< lean amount at full lean (the camera rolls by ~3 x this)
    float leanSpeed = 6.0f;           ///< 1/s, how fast the lean follows the input
    float camDampSpeed = 0.1f;        ///< smooth time the camera follows the head height with
    float fallDamageHeight = 6.0f;    ///< falls longer than this hurt the player ...
    float fallDamagePerMetre = 15.0f; ///< ... by this much per metre beyond it
    std::uint32_t collisionMask = kPlayerBlockingMask;
    /// Moving bodies that shove the player aside when they drive into it (cars); the walker itself never
    /// walks into anything on collisionMask.
    std::uint32_t pushedByMask = layerBitOf(kTrafficLayer);

    // --- State (read by the camera, the NPCs, the inspector) ---
    bool grounded = false;
    bool crouched = false;
    bool prone = false;
    bool sprintActive = false;
    bool moving = false;       ///< on the ground and moving faster than 0.1 m/s
    bool jumping = false;      ///< from take-off until touching down
    float fallingDistance = 0; ///< metres fallen since the highest point of this airborne phase; 0 on ground
    float inputX = 0;          ///< strafe input this frame, -1..1
    float inputY = 0;          ///< forward input this frame
    float leanPos = 0;         ///< sideways head offset now, metres (right +)
    float leanAmt = 0;         ///< signed lean amount now (right +); 0 when upright
    float midPos = 0.7f;       ///< head height above the player's position, for the current stance
    float dropTime = -10.0f;   ///< when a carried object was last dropped (no carrying yet: stays here)
    Vec3 velocity;             ///< m/s, world
    float capsuleHeight() const; ///< current height of the body capsule

    // Puts the body at `position` at once (no sweep) and stops its motion.
    void teleport(Vec3 position);
    // Tries a stance; standing up fails (returns false) when there is no head room.
    bool setStance(bool crouch, bool lieProne);

  protected:
    void start() override;
    void update() override;

  private:
    // The world with every collider at its transform. Nothing the walker's casts can meet moves during
    // its update (its own colliders are on the player layer, outside collisionMask), so one sync a frame.
    PhysicsWorld& syncedWorld();
    float heightFor(bool crouch, bool lieProne) const;
    bool changeStance(PhysicsWorld& world, bool crouch, bool lieProne);
    bool roomToGrow(PhysicsWorld& world, float newHeight) const;
    void applyHeight(float newHeight);
    // Casts the body capsule from `centre` along unit `dir`; the nearest hit within `distance`.
    bool sweep(PhysicsWorld& world, Vec3 centre, Vec3 dir, float distance, float& hitDistance,
               Vec3& hitNormal) const;
    Vec3 slide(PhysicsWorld& world, Vec3 centre, Vec3 move, bool& hitWall) const;
    // Where the body stands once out of anything on pushedByMask that moved into it: moved level, as far
    // as the rest of collisionMask lets it.
    Vec3 pushedOut(PhysicsWorld& world, Vec3 centre) const;
    void updateLean(PhysicsWorld& world, float dt);

    Handle<PlayerInput> input_;
    Handle<ShooterPlayer> player_;
    float airTopY_ = 0;
};

} // namespace gw
