#pragma once
// The game's physics calls, against the current engine's world. Colliders are synced to their
// transforms before each call. Layer masks are sums of `1 << object.layer()`. The rules of what a query
// reports (start inside, triggers, ignored pairs, all-hits order) are those of PhysicsWorld.h.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

class Physics {
  public:
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                        RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Ignore);
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                        std::uint32_t layerMask = kAllLayers);
    // Every collider along the ray, one hit each, UNSORTED (the order the query finds them in).
    // `hits` is cleared and keeps its capacity.
    static void raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                           std::vector<RaycastHit>& hits, QueryTriggers triggers = QueryTriggers::Ignore);
    static bool linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& hit,
                         QueryTriggers triggers = QueryTriggers::Ignore);
    static bool linecast(Vec3 start, Vec3 end, std::uint32_t layerMask = kAllLayers);
    static bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers = QueryTriggers::Ignore);
    // `point1` and `point2` are the centres of the capsule's end spheres; distance is how far it travelled.
    static bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                            std::uint32_t layerMask, RaycastHit& hit,
                            QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders touching the sphere; `out` is cleared and keeps its capacity.
    static void overlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& out,
                              QueryTriggers triggers = QueryTriggers::Ignore);
    // Switches trigger pairing between two colliders off (or back on). Queries are not affected.
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool isCollisionIgnored(Collider& a, Collider& b);
};

} // namespace gw
