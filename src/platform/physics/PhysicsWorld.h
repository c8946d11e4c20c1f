#pragma once
// The collision world behind colliders: shapes with a world pose, a layer and flags, the casts the game
// makes against layer masks, and trigger overlap tracking. No dynamics: nothing here moves a body.
//
// Query rules (what callers may rely on):
// - A ray or line that starts inside a collider does not hit that collider.
// - A sphere or capsule cast does not report colliders the shape already overlaps or touches where it
//   starts.
// - Trigger colliders are skipped unless the query asks for them (QueryTriggers::Collide).
// - Ignored pairs (ignoreCollision) affect trigger pairing only, never queries: a cast is not made "by"
//   a collider, so there is no pair to ignore. Callers skip their own colliders from all-hits results.
// - Triangle meshes are hit from both sides; the normal always faces the ray's origin side.
// - Query calls do not allocate once the caller's buffers have grown to the result size (the first query
//   after static bodies join rebalances the broadphase tree once, which does).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace gw {

class Collider;

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
// Longest cast the world accepts; longer (or infinite) distances are cut to this.
inline constexpr float kMaxQueryDistance = 100000.0f;

struct PhysicsBodyId {
    std::uint32_t index = 0xffffffffu;
    std::uint32_t generation = 0;
    bool valid() const { return index != 0xffffffffu; }
    bool operator==(const PhysicsBodyId&) const = default;
};

enum class QueryTriggers { Ignore, Collide };

// A shape in the body's local frame, before the body's scale.
struct PhysicsShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f}; ///< Box. [Limit: each >= 0]
    float radius = 0.5f;                ///< Sphere, Capsule. [Limit: > 0]
    float height = 2.0f;                ///< Capsule: total height along local Y, caps included.
    std::vector<Vec3> vertices;         ///< Mesh.
    std::vector<std::uint32_t> indices; ///< Mesh: three per triangle. [Limit: < vertices.size()]

    static PhysicsShape box(Vec3 halfExtents);
    static PhysicsShape sphere(float radius);
    static PhysicsShape capsule(float radius, float height);
    static PhysicsShape mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
};

struct PhysicsBodyDesc {
    PhysicsShape shape;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one(); ///< Lossy scale: boxes per axis, spheres by the largest axis, capsules
                              ///< radius by max(x, z) and height by y; meshes per axis.
    int layer = 0;            ///< [Limit: 0..31]
    bool isTrigger = false;
    std::uint32_t triggerLayers = kAllLayers; ///< a trigger pairs with bodies on these layers only
    bool isStatic = false;                    ///< scene geometry: two static bodies never pair as triggers
    bool enabled = true;
    Collider* owner = nullptr; ///< handed back in hits and trigger events; never dereferenced here
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    PhysicsBodyId body;
    Collider* collider = nullptr; ///< the body's owner; valid for the frame of the query

    // Through the collider (defined with the components; null when the body has no owner).
    class Object* object() const;
    class Transform* transform() const;
};

struct TriggerEvent {
    enum class Phase { Enter, Stay, Exit };
    Phase phase;
    PhysicsBodyId trigger; ///< the trigger side (when both are triggers, either one)
    PhysicsBodyId other;
    Collider* triggerOwner;
    Collider* otherOwner;
};

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Returns an invalid id (and logs why) for a bad shape or layer.
    PhysicsBodyId add(const PhysicsBodyDesc& desc);
    // Ends the body's trigger pairs (Exit at the next stepTriggers) and its ignore entries.
    void remove(PhysicsBodyId id);
    bool contains(PhysicsBodyId id) const;

    void setPose(PhysicsBodyId id, Vec3 position, Quat rotation);
    void setScale(PhysicsBodyId id, Vec3 scale); // rebuilds the shape only when the scale changed
    bool setShape(PhysicsBodyId id, const PhysicsShape& shape);
    void setLayer(PhysicsBodyId id, int layer);
    void setTrigger(PhysicsBodyId id, bool isTrigger);
    // The layers a trigger pairs with; two triggers pair only when each is on the other's layers. A pair
    // left out by a change ends (Exit) at the next stepTriggers.
    void setTriggerLayers(PhysicsBodyId id, std::uint32_t layers);
    void setStatic(PhysicsBodyId id, bool isStatic);
    // A disabled body is out of every query; its trigger pairs end (Exit at the next stepTriggers).
    void setEnabled(PhysicsBodyId id, bool enabled);
    Collider* owner(PhysicsBodyId id) const;

    // Trigger pairing between a and b is skipped while ignored. Removing either body forgets it.
    void ignoreCollision(PhysicsBodyId a, PhysicsBodyId b, bool ignore = true);
    bool isCollisionIgnored(PhysicsBodyId a, PhysicsBodyId b) const;

    // Closest hit along a ray; `direction` need not be unit length.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& out,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider the ray crosses, one hit each (its nearest), in the order the broadphase finds them:
    // NOT sorted by distance. `out` is cleared and keeps its capacity.
    void raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                    std::vector<RaycastHit>& out, QueryTriggers triggers = QueryTriggers::Ignore);
    bool linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& out,
                  QueryTriggers triggers = QueryTriggers::Ignore);
    // A sphere of `radius` swept from `origin`; the hit's distance is how far the centre travelled.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                    RaycastHit& out, QueryTriggers triggers = QueryTriggers::Ignore);
    // A capsule swept from where it stands: `point1` and `point2` are the centres of its end spheres (equal
    // points make it a sphere). The hit's distance is how far the capsule travelled.
    bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                     std::uint32_t layerMask, RaycastHit& out,
                     QueryTriggers triggers = QueryTriggers::Ignore);
    // How far a capsule standing where it is must move to come out of the bodies it is inside: the deepest
    // contact's depth along its normal (zero when it is clear of them).
    Vec3 capsulePenetration(Vec3 point1, Vec3 point2, float radius, std::uint32_t layerMask,
                            QueryTriggers triggers = QueryTriggers::Ignore);
    // Bodies touching or inside the sphere. `out` is cleared and keeps its capacity.
    void overlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<PhysicsBodyId>& out,
                       QueryTriggers triggers = QueryTriggers::Ignore);

    // One trigger pass: Exit for pairs ended by remove/disable since the last pass, then, in pair order,
    // Enter for new overlaps, Stay for continuing ones and Exit for ended ones. `events` is cleared.
    void stepTriggers(std::vector<TriggerEvent>& events);
    // The Exit events queued by remove/setEnabled(false) since the last pass, handed out now (appended)
    // so an owner can deliver them while both sides still exist.
    void takeEndedPairs(std::vector<TriggerEvent>& events);

    std::size_t bodyCount() const;

    // The underlying collision world (a btCollisionWorld*), for benchmarks that compare against it.
    void* nativeWorld();

    struct Impl; // named here so the query callbacks in the source can reach it

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace gw
