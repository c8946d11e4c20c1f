/*
 * Forwards static calls to the physics world of the current engine. Casts and overlaps go through
 * synced(), which brings the bodies up to date before the world is asked. The two calls about
 * ignored pairs skip that step, because their answer does not depend on where anything stands. The
 * short forms of raycast and linecast drop the hit details and take the default trigger rule,
 * which ignores triggers.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsSystem.h"

namespace gw {

namespace {

// Queries see every collider where its transform is now.
PhysicsSystem& synced() {
    PhysicsSystem& system = Engine::current().system<PhysicsSystem>();
    // Runs on every query, so a transform moved between two casts is already seen by the second.
    system.syncTransforms();
    return system;
}

} // namespace

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit& hit, QueryTriggers triggers) {
    return synced().world().raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, layerMask, hit);
}

void Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                         std::vector<RaycastHit>& hits, QueryTriggers triggers) {
    synced().world().raycastAll(origin, direction, maxDistance, layerMask, hits, triggers);
}

bool Physics::linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& hit,
                       QueryTriggers triggers) {
    return synced().world().linecast(start, end, layerMask, hit, triggers);
}

bool Physics::linecast(Vec3 start, Vec3 end, std::uint32_t layerMask) {
    RaycastHit hit;
    return linecast(start, end, layerMask, hit);
}

// The world answers a radius of 0 as a plain raycast; a negative or non-finite one logs an error
// and returns false.
bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                         std::uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
    return synced().world().sphereCast(origin, radius, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                          std::uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
    return synced().world().capsuleCast(point1, point2, radius, direction, maxDistance, layerMask, hit,
                                        triggers);
}

void Physics::overlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& out,
                            QueryTriggers triggers) {
    PhysicsSystem& system = synced();
    // A buffer kept by the system, so repeated overlaps reuse its memory; the next overlapSphere
    // overwrites its ids.
    auto& ids = system.overlapScratch_;
    system.world().overlapSphere(centre, radius, layerMask, ids, triggers);
    out.clear();
    // Each body comes once, ordered by its object's address, so the order of out means nothing.
    // Bodies without an owning collider are left out.
    for (PhysicsBodyId id : ids)
        if (Collider* c = system.world().owner(id)) out.push_back(c);
}

// ensureBody lets a pair be named before either collider was ever enabled, since the world records
// the pair by body id.
void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    PhysicsSystem& system = Engine::current().system<PhysicsSystem>();
    system.world().ignoreCollision(system.ensureBody(a), system.ensureBody(b), ignore);
}

// Only asks: it uses the ids as they stand and, unlike ignoreCollision, creates no body.
bool Physics::isCollisionIgnored(Collider& a, Collider& b) {
    PhysicsSystem& system = Engine::current().system<PhysicsSystem>();
    return system.world().isCollisionIgnored(a.bodyId(), b.bodyId());
}

} // namespace gw
