/*
 * Moves the player's capsule by casting it through the physics world instead of letting forces act
 * on it. Each update takes stance and jump input, slides the body horizontally with a try at
 * stepping up, then settles it vertically by snapping to the ground, rising or falling. The new
 * position is written to the transform once at the end, and the lean is worked out from it. Casts
 * stop kSkin short of what they hit, and the steps share the grounded flag, the velocity and the
 * highest point reached in the air.
 */
#include "platform/kits/shooter/PlayerWalker.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace gw {

namespace {
constexpr float kSkin = 0.02f;     // gap kept between the capsule and what it touches
constexpr float kLeanProbe = 0.2f; // radius of the head probe that stops a lean at walls
// Enough passes to slide off one surface and along another in a corner; movement left after the
// last pass is dropped.
constexpr int kSlideIterations = 3;
// Surfaces below the body this flat carry it (step edges included); walking into anything steeper than
// maxSlope is blocked instead.
constexpr float kStandNormalY = 0.3f;
} // namespace

float PlayerWalker::capsuleHeight() const {
    const CapsuleCollider* c = capsule.get();
    return c ? c->height() : standingHeight;
}

void PlayerWalker::start() {
    if (!capsule) capsule = object().getComponent<CapsuleCollider>();
    if (!look) look = engine().findObjectOfType<PlayerLook>();
    input_ = object().getComponent<PlayerInput>();
    player_ = object().getComponent<ShooterPlayer>();
    // The collider is made to fit the stance the component starts in, without a test for room.
    require(capsule.get()).setHeight(heightFor(crouched, prone));
    midPos = heightFor(crouched, prone) * 0.5f - headRoom;
    airTopY_ = transform().position().y;
}

PhysicsWorld& PlayerWalker::syncedWorld() {
    PhysicsSystem& physics = engine().system<PhysicsSystem>();
    // Brings the physics world up to date with objects moved since the last sync, so the casts do
    // not meet colliders at old places.
    physics.syncTransforms();
    return physics.world();
}

float PlayerWalker::heightFor(bool crouch, bool lieProne) const {
    // Prone wins when both flags are set.
    return lieProne ? proneHeight : crouch ? crouchHeight : standingHeight;
}

// Looks kSkin further than asked, so hitDistance may exceed distance and callers subtract the gap.
// For a move of 0.1 with a wall 0.11 ahead, the hit is found and the body travels 0.09. The two
// outputs are written only when something is hit.
bool PlayerWalker::sweep(PhysicsWorld& world, Vec3 centre, Vec3 dir, float distance, float& hitDistance,
                         Vec3& hitNormal) const {
    const CapsuleCollider& c = capsule.deref();
    const float r = c.radius();
    const Vec3 up = transform().up();
    // Half the length between the end spheres' centres: height 2 and radius 0.4 give 0.6. A
    // capsule no taller than its diameter becomes a single sphere.
    const Vec3 axis = up * std::max(c.height() * 0.5f - r, 0.0f);
    // Straight down only the bottom sphere can meet something first, straight up only the top one: a
    // sphere cast answers those for less than the capsule's.
    const float along = dot(dir, up);
    RaycastHit hit;
    const bool found =
        along < -0.999f ? world.sphereCast(centre - axis, r, dir, distance + kSkin, collisionMask, hit)
        : along > 0.999f
            ? world.sphereCast(centre + axis, r, dir, distance + kSkin, collisionMask, hit)
            : world.capsuleCast(centre - axis, centre + axis, r, dir, distance + kSkin, collisionMask, hit);
    if (!found) return false;
    hitDistance = hit.distance;
    hitNormal = hit.normal;
    return true;
}

// Moves the body out of overlapping colliders in pushedByMask, horizontally only, so a push
// neither lifts it nor presses it into the floor.
Vec3 PlayerWalker::pushedOut(PhysicsWorld& world, Vec3 centre) const {
    if (pushedByMask == 0) return centre;
    const CapsuleCollider& c = capsule.deref();
    const float r = c.radius();
    const Vec3 axis = transform().up() * std::max(c.height() * 0.5f - r, 0.0f);
    const Vec3 depth = world.capsulePenetration(centre - axis, centre + axis, r, pushedByMask);
    Vec3 push{depth.x, 0, depth.z};
    float length = push.length();
    if (length < 1e-4f) return centre;
    const Vec3 dir = push / length;
    length += kSkin;
    RaycastHit hit;
    // The pushing layers are left out of this cast, as the body already overlaps them; what
    // remains, such as walls, shortens the push.
    if (world.capsuleCast(centre - axis, centre + axis, r, dir, length, collisionMask & ~pushedByMask, hit))
        length = std::max(hit.distance - kSkin, 0.0f);
    return centre + dir * length;
}

// Returns where the move ends. hitWall is only ever set to true, so the caller must start it at
// false.
Vec3 PlayerWalker::slide(PhysicsWorld& world, Vec3 centre, Vec3 move, bool& hitWall) const {
    // A surface tilted by the angle a has an upward normal of cos(a), so a maxSlope of 60 degrees
    // makes anything below 0.5 a wall.
    const float minGroundY = std::cos(maxSlope * math::kDeg2Rad);
    for (int i = 0; i < kSlideIterations; ++i) {
        const float len = move.length();
        if (len < 1e-6f) break;
        const Vec3 dir = move / len;
        float d;
        Vec3 n;
        if (!sweep(world, centre, dir, len, d, n)) return centre + move;
        // Zero when the body is already inside the gap, so it is not moved backwards.
        const float travel = std::max(d - kSkin, 0.0f);
        centre += dir * travel;
        if (n.y < minGroundY) {
            hitWall = true;
            n.y = 0; // a wall never lifts the body: slide along it horizontally
            n = n.normalized();
        }
        Vec3 rest = dir * (len - travel);
        // Removes the part heading into the surface: a rest of (0.3, 0, 0.4) against the normal
        // (-1, 0, 0) leaves (0, 0, 0.4). On a walkable slope the normal keeps its y, so the rest
        // follows the slope.
        move = rest - n * dot(rest, n);
    }
    return centre;
}

// Tests upwards only, because applyHeight keeps the feet in place and all growth goes to the head.
// Shrinking always fits.
bool PlayerWalker::roomToGrow(PhysicsWorld& world, float newHeight) const {
    const float grow = newHeight - capsuleHeight();
    if (grow <= 0) return true;
    float d;
    Vec3 n;
    return !sweep(world, transform().position(), transform().up(), grow, d, n);
}

void PlayerWalker::applyHeight(float newHeight) {
    CapsuleCollider& c = capsule.deref();
    const Vec3 up = transform().up();
    // Taken before the height changes. Going from 2 to 1.2 then lowers the centre by 0.4 and
    // leaves the feet where they were.
    const Vec3 feet = transform().position() - up * (c.height() * 0.5f);
    c.setHeight(newHeight);
    transform().setPosition(feet + up * (newHeight * 0.5f));
    midPos = newHeight * 0.5f - headRoom;
}

// The entry for outside callers, which syncs the physics world first; update has done so already
// and calls changeStance directly.
bool PlayerWalker::setStance(bool crouch, bool lieProne) {
    return changeStance(syncedWorld(), crouch, lieProne);
}

bool PlayerWalker::changeStance(PhysicsWorld& world, bool crouch, bool lieProne) {
    const float h = heightFor(crouch, lieProne);
    // Checked before anything is changed, so a refusal leaves height and stance as they were.
    if (!roomToGrow(world, h)) return false;
    applyHeight(h);
    crouched = crouch && !lieProne;
    prone = lieProne;
    return true;
}

void PlayerWalker::teleport(Vec3 position) {
    transform().setPosition(position);
    velocity = Vec3::zero();
    jumping = false;
    fallingDistance = 0;
    // Without this, the height difference of the jump in place would count as a fall at the next
    // landing.
    airTopY_ = position.y;
}

void PlayerWalker::updateLean(PhysicsWorld& world, float dt) {
    const PlayerInput* in = input_.get();
    float wanted = in && !sprintActive ? in->lean : 0.0f;
    const Vec3 right = transform().right();
    const Vec3 head = transform().position() + transform().up() * midPos;
    if (wanted != 0) {
        RaycastHit hit;
        const Vec3 side = right * math::sign(wanted);
        // Shortens the lean in front of a wall: with a leanDistance of 0.4 and a hit at 0.25,
        // (0.25 - 0.05) / 0.4 halves it.
        if (world.sphereCast(head, kLeanProbe, side, leanDistance, collisionMask, hit))
            wanted *= math::clamp((hit.distance - 0.05f) / leanDistance, 0, 1);
    }
    leanPos = math::lerp(leanPos, wanted * leanDistance, dt * leanSpeed);
    leanAmt = leanDistance > 0 ? leanPos / leanDistance * leanAngle : 0.0f;
    if (Object* point = leanObj.get()) point->transform().setPosition(head + right * leanPos);
    // The head collider is on only while the lean is noticeable, to either side.
    if (Collider* col = leanCol.get()) col->setEnabled(std::fabs(leanAmt) > 0.1f);
}

void PlayerWalker::update() {
    const float dt = engine().time().deltaTime;
    // Also guards the division by dt further down.
    if (dt <= 0) return;
    PhysicsWorld& world = syncedWorld();
    const PlayerInput* in = input_.get();
    // A walker without a ShooterPlayer counts as alive.
    const bool alive = !player_ || !player_->dead;
    const bool act = in && alive;
    inputX = act ? in->moveX : 0.0f;
    inputY = act ? in->moveY : 0.0f;

    if (const PlayerLook* l = look.get())
        transform().setRotation(Quat::euler(0, l->transform().eulerAngles().y, 0));

    // From prone or standing this goes to a crouch, and from a crouch it stands up.
    if (act && in->crouchPressed) changeStance(world, prone || !crouched, false);
    // Getting up from prone under a low ceiling fails, and the body then tries a crouch instead.
    if (act && in->pronePressed && !changeStance(world, false, !prone)) changeStance(world, true, false);
    if (act && in->jumpPressed && grounded) {
        // A jump pressed while low only stands the body up; leaving the ground takes another
        // press.
        if (crouched || prone) {
            changeStance(world, false, false);
        } else {
            velocity.y = jumpSpeed;
            jumping = true;
            // Must be cleared here, or the ground snap below would pull the body back down in the
            // same frame.
            grounded = false;
        }
    }
    sprintActive = act && in->sprintHeld && inputY > 0 && !crouched && !prone;
    const float speed = prone ? proneSpeed : crouched ? crouchSpeed : sprintActive ? sprintSpeed : walkSpeed;

    Vec3 wish = transform().right() * inputX + transform().forward() * inputY;
    // Diagonal input of (1, 1) has length 1.41 and is cut to 1, while a half-tilted stick keeps
    // its slower pace.
    if (wish.length() > 1) wish = wish.normalized();
    velocity.x = wish.x * speed;
    velocity.z = wish.z * speed;

    Vec3 pos = pushedOut(world, transform().position());
    // Taken after the push, so being shoved does not count as walking in the speed measured at the
    // end.
    const Vec3 start = pos;
    const Vec3 horizontal{velocity.x * dt, 0, velocity.z * dt};
    float d;
    Vec3 n;
    if (horizontal.length() > 1e-6f) {
        bool wall = false;
        Vec3 moved = slide(world, pos, horizontal, wall);
        // A blocked walk on the ground is tried again as a step: up by as much as the ceiling
        // allows, across, then back down.
        if (wall && grounded && stepHeight > 0) {
            const float lift =
                sweep(world, pos, Vec3::up(), stepHeight, d, n) ? std::max(d - kSkin, 0.0f) : stepHeight;
            bool wall2 = false;
            Vec3 stepped = slide(world, pos + Vec3::up() * lift, horizontal, wall2);
            if (sweep(world, stepped, Vec3::down(), lift, d, n) && n.y >= kStandNormalY) {
                stepped.y -= std::max(d - kSkin, 0.0f);
                const Vec3 flatA{moved.x - pos.x, 0, moved.z - pos.z};
                const Vec3 flatB{stepped.x - pos.x, 0, stepped.z - pos.z};
                // The step is kept only if it gets further than the plain slide, so a tall wall
                // does not make the body hop.
                if (flatB.length() > flatA.length() + 1e-4f) moved = stepped;
            }
        }
        pos = moved;
    }

    if (!grounded) velocity.y -= gravity * dt;
    const float dy = velocity.y * dt;
    bool landed = false;
    if (grounded) {
        // Stay on the ground down slopes and steps; walking off a ledge starts a fall.
        if (sweep(world, pos, Vec3::down(), stepHeight, d, n) && n.y >= kStandNormalY) {
            pos.y -= std::max(d - kSkin, 0.0f);
        } else {
            grounded = false;
            // The fall is measured from the ledge; gravity starts with the next frame.
            airTopY_ = pos.y;
        }
    } else if (dy > 0) {
        if (sweep(world, pos, Vec3::up(), dy, d, n)) {
            pos.y += std::max(d - kSkin, 0.0f);
            // Hitting a ceiling ends the rise, so the body starts to drop instead of hanging there
            // until gravity has used up its speed.
            velocity.y = 0;
        } else {
            pos.y += dy;
        }
    } else if (sweep(world, pos, Vec3::down(), -dy, d, n)) {
        pos.y -= std::max(d - kSkin, 0.0f);
        landed = true;
    } else {
        pos.y += dy;
    }

    if (!grounded) {
        // Rising moves the top up, so a jump from 1.0 that peaks at 2.2 and lands at 1.0 is a fall
        // of 1.2.
        airTopY_ = std::max(airTopY_, pos.y);
        fallingDistance = airTopY_ - pos.y;
    }
    if (landed) {
        const float fall = airTopY_ - pos.y;
        grounded = true;
        jumping = false;
        velocity.y = 0;
        fallingDistance = 0;
        // Only the height beyond the limit hurts: a fall of 6 with a limit of 4 and 10 per metre
        // does 20 damage.
        if (fall > fallDamageHeight)
            if (ShooterPlayer* p = player_.get())
                p->applyDamage((fall - fallDamageHeight) * fallDamagePerMetre, pos, nullptr,
                               DamageKind::Fall);
    }
    const Vec3 flat{pos.x - start.x, 0, pos.z - start.z};
    // The crowd is given the feet position and the speed actually covered, so a player pushing
    // against a wall counts as standing still.
    if (NavCrowd* crowd = engine().system<NavSystem>().crowd())
        crowd->setAvoidedBody(pos - transform().up() * (capsuleHeight() * 0.5f), capsule.deref().radius(),
                              flat * (1 / dt));
    moving = grounded && flat.length() > 0.1f * dt;
    transform().setPosition(pos);
    // Has to follow setPosition, since the lean reads the transform to find the head.
    updateLean(world, dt);
}

} // namespace gw
