#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace gw {

namespace {

constexpr float kScaleEpsilon = 1e-6f;
// A sweep hit this close to the start means the sphere began inside that collider.
constexpr float kStartOverlapDistance = 1e-4f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// A zero quaternion (bad data) reads as no rotation rather than poisoning the transform with NaN.
btQuaternion toBtRotation(Quat q) {
    const btQuaternion r(q.x, q.y, q.z, q.w);
    return r.length2() > 1e-12f ? r.normalized() : btQuaternion::getIdentity();
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
bool nearlyEqual(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) <= kScaleEpsilon && std::fabs(a.y - b.y) <= kScaleEpsilon &&
           std::fabs(a.z - b.z) <= kScaleEpsilon;
}

bool isTriggerObject(const btCollisionObject* object) {
    return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The layer bit lives in the broadphase proxy's filter group, so the test needs no body lookup.
bool passesFilter(const btBroadphaseProxy* proxy, std::uint32_t layerMask, QueryTriggers triggers) {
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask) == 0) return false;
    if (triggers == QueryTriggers::Collide) return true;
    return !isTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

std::string describe(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A validated query ray: unit direction and a finite length; false when there is nothing to cast.
bool prepareCast(const char* query, Vec3 origin, Vec3 direction, float maxDistance, Vec3& unit,
                 float& length) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
        Log::error(std::string("physics: ") + query + " with a non-finite origin " + describe(origin) +
                   ", direction " + describe(direction) + " or distance " + std::to_string(maxDistance));
        return false;
    }
    const float directionLength = direction.length();
    if (directionLength < 1e-12f || maxDistance <= 0.0f) return false;
    unit = direction / directionLength;
    length = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }
std::uint64_t unorderedPairKey(PhysicsBodyId a, PhysicsBodyId b) {
    return a.index < b.index ? pairKey(a.index, b.index) : pairKey(b.index, a.index);
}

} // namespace

PhysicsShape PhysicsShape::box(Vec3 halfExtents) {
    PhysicsShape s;
    s.kind = Kind::Box;
    s.halfExtents = halfExtents;
    return s;
}

PhysicsShape PhysicsShape::sphere(float radius) {
    PhysicsShape s;
    s.kind = Kind::Sphere;
    s.radius = radius;
    return s;
}

PhysicsShape PhysicsShape::capsule(float radius, float height) {
    PhysicsShape s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

PhysicsShape PhysicsShape::mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    PhysicsShape s;
    s.kind = Kind::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    return s;
}

struct PhysicsWorld::Impl {
    struct Body {
        btCollisionObject object;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray; // points into desc's vectors
        PhysicsShape desc;
        Vec3 scale = Vec3::one();
        int layer = 0;
        bool isTrigger = false;
        bool isStatic = false;
        bool enabled = true;
        bool alive = false;
        std::uint32_t generation = 0;
        Collider* owner = nullptr;
    };

    struct Pair {
        std::uint64_t key;
        PhysicsBodyId trigger;
        PhysicsBodyId other;
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    // No pair cache: nothing here needs broadphase pairs (triggers use contact tests), and an empty cache
    // keeps the broadphase from pairing hundreds of static boxes.
    btNullPairCache nullPairs;
    btDbvtBroadphase broadphase{&nullPairs};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> triggerBodies;
    std::vector<std::uint64_t> ignoredPairs; // sorted unordered pair keys
    std::vector<Pair> pairs;                 // sorted by key: the overlaps of the last pass
    std::vector<Pair> currentPairs;
    std::vector<TriggerEvent> endedPairs;
    std::vector<const btCollisionObject*> touching; // scratch of overlap and trigger tests
    bool treeDirty = false;

    // Scratch objects reused by every query.
    btSphereShape querySphere{1.0f};
    btCollisionObject querySphereObject;

    Impl() {
        // Pairs are never read, so the broadphase must not look for them on every move.
        broadphase.m_deferedcollide = true;
        querySphereObject.setCollisionShape(&querySphere);
    }

    ~Impl() {
        for (auto& body : bodies)
            if (body && body->alive && body->enabled) world.removeCollisionObject(&body->object);
    }

    Body* find(PhysicsBodyId id) const {
        if (id.index >= bodies.size()) return nullptr;
        Body* b = bodies[id.index].get();
        return b && b->alive && b->generation == id.generation ? b : nullptr;
    }

    Body& bodyOf(const btCollisionObject* object) const { return *bodies[object->getUserIndex()]; }
    PhysicsBodyId idOf(const btCollisionObject* object) const {
        const Body& b = bodyOf(object);
        return {static_cast<std::uint32_t>(object->getUserIndex()), b.generation};
    }

    static bool validShape(const PhysicsShape& s, std::string& why) {
        switch (s.kind) {
        case PhysicsShape::Kind::Box:
            if (!finite(s.halfExtents) || s.halfExtents.x < 0 || s.halfExtents.y < 0 || s.halfExtents.z < 0)
                why = "box half-extents must be finite and >= 0, got " + describe(s.halfExtents);
            break;
        case PhysicsShape::Kind::Sphere:
            if (!(s.radius > 0) || !std::isfinite(s.radius))
                why = "sphere radius must be > 0, got " + std::to_string(s.radius);
            break;
        case PhysicsShape::Kind::Capsule:
            if (!(s.radius > 0) || !std::isfinite(s.radius) || !std::isfinite(s.height) || s.height < 0)
                why = "capsule needs radius > 0 and height >= 0, got " + std::to_string(s.radius) + " and " +
                      std::to_string(s.height);
            break;
        case PhysicsShape::Kind::Mesh:
            if (s.indices.empty() || s.indices.size() % 3 != 0) {
                why = "mesh needs a non-empty index list in threes, got " + std::to_string(s.indices.size());
                break;
            }
            for (std::uint32_t i : s.indices)
                if (i >= s.vertices.size()) {
                    why = "mesh index " + std::to_string(i) + " is past its " +
                          std::to_string(s.vertices.size()) + " vertices";
                    break;
                }
            for (Vec3 v : s.vertices)
                if (!finite(v)) {
                    why = "mesh has a non-finite vertex";
                    break;
                }
            break;
        }
        return why.empty();
    }

    // Builds the Bullet shape for the body's description at its scale.
    void buildShape(Body& b) {
        const PhysicsShape& s = b.desc;
        const Vec3 k = absolute(b.scale);
        b.meshArray.reset();
        switch (s.kind) {
        case PhysicsShape::Kind::Box:
            b.shape = std::make_unique<btBoxShape>(toBt(scale(s.halfExtents, k)));
            break;
        case PhysicsShape::Kind::Sphere:
            b.shape = std::make_unique<btSphereShape>(s.radius * std::max({k.x, k.y, k.z}));
            break;
        case PhysicsShape::Kind::Capsule: {
            const float radius = s.radius * std::max(k.x, k.z);
            const float height = s.height * k.y;
            // Bullet's height is the distance between the cap centres; ours includes the caps.
            b.shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
            break;
        }
        case PhysicsShape::Kind::Mesh: {
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(s.indices.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.indices.data());
            part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
            part.m_numVertices = static_cast<int>(s.vertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(s.vertices.data());
            part.m_vertexStride = sizeof(Vec3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            b.meshArray = std::make_unique<btTriangleIndexVertexArray>();
            b.meshArray->addIndexedMesh(part, PHY_INTEGER);
            // The mesh shape reads its scale from the vertex array, so the tree is built once, scaled.
            b.meshArray->setScaling(toBt(b.scale));
            b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true, true);
            break;
        }
        }
        b.object.setCollisionShape(b.shape.get());
    }

    void insert(Body& b) {
        world.addCollisionObject(&b.object, static_cast<int>(1u << b.layer), -1);
        if (b.isStatic) treeDirty = true;
    }

    void refreshAabb(Body& b) {
        if (b.alive && b.enabled) world.updateSingleAabb(&b.object);
    }

    void applyFlags(Body& b) {
        int flags = b.object.getCollisionFlags() &
                    ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                      btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // Static lets Bullet accept huge scene geometry; kinematic keeps moving bodies out of its
        // "something went wrong" path for large boxes.
        flags |= b.isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
        b.object.setCollisionFlags(flags);
    }

    void syncTriggerList(std::uint32_t index, bool isTrigger) {
        auto it = std::find(triggerBodies.begin(), triggerBodies.end(), index);
        if (isTrigger && it == triggerBodies.end()) triggerBodies.push_back(index);
        if (!isTrigger && it != triggerBodies.end()) triggerBodies.erase(it);
    }

    // Moves the body's pairs out of the overlap set into the ended list (Exit at the next pass).
    void endPairsOf(std::uint32_t index) {
        auto involved = [index](const Pair& p) { return p.trigger.index == index || p.other.index == index; };
        for (const Pair& p : pairs)
            if (involved(p))
                endedPairs.push_back({TriggerEvent::Phase::Exit, p.trigger, p.other,
                                      bodies[p.trigger.index]->owner, bodies[p.other.index]->owner});
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), involved), pairs.end());
    }

    void prepareQueries() {
        if (!treeDirty) return;
        broadphase.optimize();
        treeDirty = false;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsBodyId PhysicsWorld::add(const PhysicsBodyDesc& desc) {
    std::string why;
    if (!Impl::validShape(desc.shape, why)) {
        Log::error("physics: collider not added: " + why);
        return {};
    }
    if (desc.layer < 0 || desc.layer > 31) {
        Log::error("physics: collider not added: layer " + std::to_string(desc.layer) + " is outside 0..31");
        return {};
    }
    if (!finite(desc.position) || !finite(desc.rotation) || !finite(desc.scale)) {
        Log::error("physics: collider not added: non-finite pose at " + describe(desc.position));
        return {};
    }

    std::uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(impl_->bodies.size());
        impl_->bodies.push_back(nullptr);
    }
    const std::uint32_t generation = impl_->bodies[index] ? impl_->bodies[index]->generation + 1 : 1;
    impl_->bodies[index] = std::make_unique<Impl::Body>();
    Impl::Body& b = *impl_->bodies[index];
    b.generation = generation;
    b.desc = desc.shape;
    b.scale = desc.scale;
    b.layer = desc.layer;
    b.isTrigger = desc.isTrigger;
    b.isStatic = desc.isStatic;
    b.enabled = desc.enabled;
    b.owner = desc.owner;
    b.alive = true;
    b.object.setUserIndex(static_cast<int>(index));
    b.object.setWorldTransform(btTransform(toBtRotation(desc.rotation), toBt(desc.position)));
    impl_->buildShape(b);
    impl_->applyFlags(b);
    if (b.enabled) impl_->insert(b);
    if (b.isTrigger) impl_->syncTriggerList(index, true);
    return {index, generation};
}

void PhysicsWorld::remove(PhysicsBodyId id) {
    Impl::Body* b = impl_->find(id);
    if (!b) return;
    impl_->endPairsOf(id.index);
    auto& ignored = impl_->ignoredPairs;
    ignored.erase(std::remove_if(ignored.begin(), ignored.end(),
                                 [&](std::uint64_t key) {
                                     return std::uint32_t(key >> 32) == id.index ||
                                            std::uint32_t(key) == id.index;
                                 }),
                  ignored.end());
    if (b->enabled) impl_->world.removeCollisionObject(&b->object);
    impl_->syncTriggerList(id.index, false);
    b->alive = false;
    b->shape.reset();
    b->meshArray.reset();
    b->desc = {};
    impl_->freeSlots.push_back(id.index);
}

bool PhysicsWorld::contains(PhysicsBodyId id) const { return impl_->find(id) != nullptr; }

void PhysicsWorld::setPose(PhysicsBodyId id, Vec3 position, Quat rotation) {
    Impl::Body* b = impl_->find(id);
    if (!b) return;
    if (!finite(position) || !finite(rotation)) {
        Log::error("physics: ignored a non-finite pose " + describe(position));
        return;
    }
    b->object.setWorldTransform(btTransform(toBtRotation(rotation), toBt(position)));
    impl_->refreshAabb(*b);
}

void PhysicsWorld::setScale(PhysicsBodyId id, Vec3 newScale) {
    Impl::Body* b = impl_->find(id);
    if (!b || nearlyEqual(b->scale, newScale)) return;
    if (!finite(newScale)) {
        Log::error("physics: ignored a non-finite scale " + describe(newScale));
        return;
    }
    b->scale = newScale;
    impl_->buildShape(*b);
    impl_->refreshAabb(*b);
}

bool PhysicsWorld::setShape(PhysicsBodyId id, const PhysicsShape& shape) {
    Impl::Body* b = impl_->find(id);
    if (!b) return false;
    std::string why;
    if (!Impl::validShape(shape, why)) {
        Log::error("physics: shape not changed: " + why);
        return false;
    }
    b->desc = shape;
    impl_->buildShape(*b);
    impl_->refreshAabb(*b);
    return true;
}

void PhysicsWorld::setLayer(PhysicsBodyId id, int layer) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->layer == layer) return;
    if (layer < 0 || layer > 31) {
        Log::error("physics: layer " + std::to_string(layer) + " is outside 0..31; kept " +
                   std::to_string(b->layer));
        return;
    }
    b->layer = layer;
    if (auto* proxy = b->object.getBroadphaseHandle())
        proxy->m_collisionFilterGroup = static_cast<int>(1u << layer);
}

void PhysicsWorld::setTrigger(PhysicsBodyId id, bool isTrigger) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->isTrigger == isTrigger) return;
    b->isTrigger = isTrigger;
    impl_->applyFlags(*b);
    impl_->syncTriggerList(id.index, isTrigger);
}

void PhysicsWorld::setStatic(PhysicsBodyId id, bool isStatic) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->isStatic == isStatic) return;
    b->isStatic = isStatic;
    impl_->applyFlags(*b);
}

void PhysicsWorld::setEnabled(PhysicsBodyId id, bool enabled) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        impl_->insert(*b);
    } else {
        impl_->endPairsOf(id.index);
        impl_->world.removeCollisionObject(&b->object);
    }
}

Collider* PhysicsWorld::owner(PhysicsBodyId id) const {
    Impl::Body* b = impl_->find(id);
    return b ? b->owner : nullptr;
}

void PhysicsWorld::ignoreCollision(PhysicsBodyId a, PhysicsBodyId b, bool ignore) {
    if (!impl_->find(a) || !impl_->find(b) || a == b) return;
    auto& keys = impl_->ignoredPairs;
    const std::uint64_t key = unorderedPairKey(a, b);
    auto it = std::lower_bound(keys.begin(), keys.end(), key);
    const bool present = it != keys.end() && *it == key;
    if (ignore && !present) keys.insert(it, key);
    if (!ignore && present) keys.erase(it);
}

bool PhysicsWorld::isCollisionIgnored(PhysicsBodyId a, PhysicsBodyId b) const {
    if (!impl_->find(a) || !impl_->find(b)) return false;
    return std::binary_search(impl_->ignoredPairs.begin(), impl_->ignoredPairs.end(), unorderedPairKey(a, b));
}

namespace {

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t layerMask;
    QueryTriggers triggers;
    ClosestRay(const btVector3& from, const btVector3& to, std::uint32_t mask, QueryTriggers t)
        : ClosestRayResultCallback(from, to), layerMask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return passesFilter(proxy, layerMask, triggers);
    }
};

struct AllHitsRay : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length;
    std::uint32_t layerMask;
    QueryTriggers triggers;
    std::vector<RaycastHit>& out;
    const PhysicsWorld::Impl& impl;

    AllHitsRay(const btVector3& f, const btVector3& t, float len, std::uint32_t mask, QueryTriggers trig,
               std::vector<RaycastHit>& o, const PhysicsWorld::Impl& i)
        : from(f), to(t), length(len), layerMask(mask), triggers(trig), out(o), impl(i) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return passesFilter(proxy, layerMask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* object = r.m_collisionObject;
        const btVector3 normal = normalInWorldSpace
                                     ? r.m_hitNormalLocal
                                     : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = fromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = fromBt(normal);
        hit.distance = r.m_hitFraction * length;
        hit.body = impl.idOf(object);
        hit.collider = impl.bodyOf(object).owner;
        // A mesh reports every triangle it crosses: keep one hit per collider, its nearest.
        for (RaycastHit& seen : out)
            if (seen.body == hit.body) {
                if (hit.distance < seen.distance) seen = hit;
                return m_closestHitFraction;
            }
        out.push_back(hit);
        return m_closestHitFraction;
    }
};

// Exact ray entry into a box (Bullet's general convex cast costs ~20x more). False when the ray misses,
// ends first, or starts inside the box: the same answers Bullet gives.
bool rayEntersBox(const btCollisionObject& object, const btBoxShape& box, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btTransform& pose = object.getWorldTransform();
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 origin = pose.invXform(from);
    const btVector3 delta = pose.getBasis().transpose() * (to - from);
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(delta[i]) < btScalar(1e-12)) {
            if (btFabs(origin[i]) > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - origin[i]) / delta[i];
        btScalar t1 = (half[i] - origin[i]) / delta[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = delta[i] > 0 ? btScalar(-1) : btScalar(1);
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0 || enter < 0 || enter > 1) return false;
    btVector3 local(0, 0, 0);
    local[axis] = side;
    fraction = enter;
    normal = pose.getBasis() * local;
    return true;
}

// Walks the broadphase along a ray and hands each candidate's hit to a Bullet result callback, as
// btCollisionWorld::rayTest does, with boxes answered by rayEntersBox.
struct RayWalk : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromPose, toPose;
    btCollisionWorld::RayResultCallback& result;

    RayWalk(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), result(r) {
        fromPose.setIdentity();
        fromPose.setOrigin(from);
        toPose.setIdentity();
        toPose.setOrigin(to);
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btScalar fraction;
            btVector3 normal;
            if (rayEntersBox(*object, *static_cast<const btBoxShape*>(shape), from, to, fraction, normal) &&
                fraction <= result.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult hit(object, nullptr, normal, fraction);
                result.addSingleResult(hit, true);
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, object->getWorldTransform(), result);
        return true;
    }
};

// Exact entry of a sphere swept from `origin` by `delta` (t in 0..1) into a box of half extents `half` at
// the origin of its own frame: the first touch of the box rounded by `radius` (faces, edges, corners).
// False when it misses, ends first, or starts touching the box (those are skipped like Bullet's).
bool sphereEntersLocalBox(const btVector3& origin, const btVector3& delta, const btVector3& half,
                          btScalar radius, btScalar& fraction, btVector3& normal, btVector3& contact) {
    auto clampToBox = [&](const btVector3& p) {
        return btVector3(btClamped(p.x(), -half.x(), half.x()), btClamped(p.y(), -half.y(), half.y()),
                         btClamped(p.z(), -half.z(), half.z()));
    };
    const btScalar r2 = radius * radius;
    if ((origin - clampToBox(origin)).length2() <= r2) return false;
    btScalar best = 2;
    auto consider = [&](btScalar t) {
        if (t >= 0 && t <= 1 && t < best) best = t;
    };
    // Smallest root of |p + d t|^2 = r^2 (p, d relative to the feature), when the path comes that close.
    auto enterRound = [&](const btVector3& p, const btVector3& d, btScalar& t) {
        const btScalar a = d.length2();
        if (a < btScalar(1e-12)) return false;
        const btScalar b = p.dot(d);
        const btScalar disc = b * b - a * (p.length2() - r2);
        if (disc < 0) return false;
        t = (-b - btSqrt(disc)) / a;
        return true;
    };
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (btScalar s : {btScalar(-1), btScalar(1)}) {
            // The face across axis i, pushed out by the radius.
            if (delta[i] * s < 0) {
                const btScalar t = (s * (half[i] + radius) - origin[i]) / delta[i];
                const btVector3 p = origin + delta * t;
                if (btFabs(p[j]) <= half[j] && btFabs(p[k]) <= half[k]) consider(t);
            }
            // The four edges along axis i, as cylinders (i ignored) bounded by the edge's length.
            for (btScalar s2 : {btScalar(-1), btScalar(1)}) {
                btVector3 edge(0, 0, 0);
                edge[j] = s * half[j];
                edge[k] = s2 * half[k];
                btVector3 p = origin - edge, d = delta;
                p[i] = 0;
                d[i] = 0;
                btScalar t;
                if (enterRound(p, d, t) && btFabs(origin[i] + delta[i] * t) <= half[i]) consider(t);
            }
        }
    }
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 c((corner & 1) ? half.x() : -half.x(), (corner & 2) ? half.y() : -half.y(),
                          (corner & 4) ? half.z() : -half.z());
        btScalar t;
        if (enterRound(origin - c, delta, t)) consider(t);
    }
    if (best > 1) return false;
    const btVector3 centre = origin + delta * best;
    contact = clampToBox(centre);
    normal = (centre - contact).normalized();
    fraction = best;
    return true;
}

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    std::uint32_t layerMask;
    QueryTriggers triggers;
    float length;
    ClosestSweep(const btVector3& from, const btVector3& to, float len, std::uint32_t mask, QueryTriggers t)
        : ClosestConvexResultCallback(from, to), layerMask(mask), triggers(t), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return passesFilter(proxy, layerMask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction * length <= kStartOverlapDistance) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Walks the broadphase along a convex sweep and hands each candidate's hit to the result callback, as
// btCollisionWorld::convexSweepTest does, with spheres against boxes answered by sphereEntersLocalBox
// (Bullet's iterative cast costs several times more, and the walker's ground snap meets a box every frame).
struct SweepWalk : btBroadphaseRayCallback {
    const btConvexShape& shape;
    btTransform fromPose, toPose;
    btScalar sphereRadius; // 0: not a sphere
    btCollisionWorld::ConvexResultCallback& result;

    SweepWalk(const btConvexShape& s, const btTransform& from, const btTransform& to,
              btCollisionWorld::ConvexResultCallback& r)
        : shape(s), fromPose(from), toPose(to),
          sphereRadius(s.getShapeType() == SPHERE_SHAPE_PROXYTYPE
                           ? static_cast<const btSphereShape&>(s).getRadius()
                           : btScalar(0)),
          result(r) {
        const btVector3 travel = to.getOrigin() - from.getOrigin();
        const btVector3 dir = travel.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(travel);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* target = object->getCollisionShape();
        if (sphereRadius > 0 && target->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btTransform& pose = object->getWorldTransform();
            const btVector3 origin = pose.invXform(fromPose.getOrigin());
            const btVector3 delta = pose.getBasis().transpose() * (toPose.getOrigin() - fromPose.getOrigin());
            // Bullet's box is its core box rounded by the margin: the sweep meets that shape.
            const auto* box = static_cast<const btBoxShape*>(target);
            const btScalar margin = box->getMargin();
            const btVector3 core = box->getHalfExtentsWithMargin() - btVector3(margin, margin, margin);
            btScalar fraction;
            btVector3 normal, contact;
            if (sphereEntersLocalBox(origin, delta, core, sphereRadius + margin, fraction, normal, contact) &&
                fraction <= result.m_closestHitFraction) {
                contact += normal * margin;
                btCollisionWorld::LocalConvexResult hit(object, nullptr, pose.getBasis() * normal,
                                                        pose * contact, fraction);
                result.addSingleResult(hit, true);
            }
            return true;
        }
        btCollisionWorld::objectQuerySingle(&shape, fromPose, toPose, object, target,
                                            object->getWorldTransform(), result, 0);
        return true;
    }
};

// The nearest hit of `shape`, turned by `rotation`, swept from `origin` along unit `unit` for `length`.
bool sweepConvex(PhysicsWorld::Impl& impl, const btConvexShape& shape, const btQuaternion& rotation,
                 Vec3 origin, Vec3 unit, float length, std::uint32_t layerMask, QueryTriggers triggers,
                 RaycastHit& out) {
    impl.prepareQueries();
    const btVector3 from = toBt(origin), to = toBt(origin + unit * length);
    ClosestSweep cb(from, to, length, layerMask, triggers);
    const btTransform fromPose(rotation, from), toPose(rotation, to);
    // The shape's box at its turn, about the origin: the broadphase sweeps it along the path.
    btVector3 boxMin, boxMax;
    shape.getAabb(btTransform(rotation), boxMin, boxMax);
    SweepWalk walk(shape, fromPose, toPose, cb);
    impl.broadphase.rayTest(from, to, walk, boxMin, boxMax);
    if (!cb.hasHit()) return false;
    out.point = fromBt(cb.m_hitPointWorld);
    out.normal = fromBt(cb.m_hitNormalWorld.normalized());
    out.distance = cb.m_closestHitFraction * length;
    out.body = impl.idOf(cb.m_hitCollisionObject);
    out.collider = impl.bodyOf(cb.m_hitCollisionObject).owner;
    return true;
}

// Collects the bodies a test object touches or penetrates (distance <= 0), once each.
struct TouchingBodies : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    std::uint32_t layerMask;
    QueryTriggers triggers;
    std::vector<const btCollisionObject*>& out;

    TouchingBodies(const btCollisionObject* s, std::uint32_t mask, QueryTriggers t,
                   std::vector<const btCollisionObject*>& o)
        : self(s), layerMask(mask), triggers(t), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return passesFilter(proxy, layerMask, triggers);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other =
            a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        // Points of one body arrive together; a full search is left to the caller's sort.
        if (out.empty() || out.back() != other) out.push_back(other);
        return 0;
    }
};

// Trigger pairing adds the static and ignore rules to the plain overlap test.
struct TriggerContacts : TouchingBodies {
    const PhysicsWorld::Impl& impl;
    bool selfStatic;
    PhysicsBodyId selfId;

    TriggerContacts(const btCollisionObject* s, std::vector<const btCollisionObject*>& o,
                    const PhysicsWorld::Impl& i)
        : TouchingBodies(s, kAllLayers, QueryTriggers::Collide, o), impl(i), selfStatic(i.bodyOf(s).isStatic),
          selfId(i.idOf(s)) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto& other = impl.bodyOf(object);
        if (selfStatic && other.isStatic) return false;
        // Two triggers pair once: from the one with the lower index.
        if (other.isTrigger && static_cast<std::uint32_t>(object->getUserIndex()) < selfId.index)
            return false;
        const PhysicsBodyId otherId = impl.idOf(object);
        return !std::binary_search(impl.ignoredPairs.begin(), impl.ignoredPairs.end(),
                                   unorderedPairKey(selfId, otherId));
    }
};

} // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                           RaycastHit& out, QueryTriggers triggers) {
    Vec3 unit;
    float length;
    if (!prepareCast("raycast", origin, direction, maxDistance, unit, length)) return false;
    impl_->prepareQueries();
    const btVector3 from = toBt(origin), to = toBt(origin + unit * length);
    ClosestRay cb(from, to, layerMask, triggers);
    RayWalk walk(from, to, cb);
    impl_->broadphase.rayTest(from, to, walk);
    if (!cb.hasHit()) return false;
    out.point = fromBt(cb.m_hitPointWorld);
    out.normal = fromBt(cb.m_hitNormalWorld.normalized());
    out.distance = cb.m_closestHitFraction * length;
    out.body = impl_->idOf(cb.m_collisionObject);
    out.collider = impl_->bodyOf(cb.m_collisionObject).owner;
    return true;
}

void PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                              std::vector<RaycastHit>& out, QueryTriggers triggers) {
    out.clear();
    Vec3 unit;
    float length;
    if (!prepareCast("raycastAll", origin, direction, maxDistance, unit, length)) return;
    impl_->prepareQueries();
    const btVector3 from = toBt(origin), to = toBt(origin + unit * length);
    AllHitsRay cb(from, to, length, layerMask, triggers, out, *impl_);
    RayWalk walk(from, to, cb);
    impl_->broadphase.rayTest(from, to, walk);
    for (RaycastHit& hit : out)
        hit.normal = fromBt(toBt(hit.normal).normalized());
}

bool PhysicsWorld::linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& out,
                            QueryTriggers triggers) {
    const Vec3 delta = end - start;
    return raycast(start, delta, delta.length(), layerMask, out, triggers);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                              std::uint32_t layerMask, RaycastHit& out, QueryTriggers triggers) {
    if (!(radius >= 0) || !std::isfinite(radius)) {
        Log::error("physics: sphereCast radius must be >= 0, got " + std::to_string(radius));
        return false;
    }
    if (radius == 0) return raycast(origin, direction, maxDistance, layerMask, out, triggers);
    Vec3 unit;
    float length;
    if (!prepareCast("sphereCast", origin, direction, maxDistance, unit, length)) return false;
    impl_->querySphere.setUnscaledRadius(radius);
    return sweepConvex(*impl_, impl_->querySphere, btQuaternion::getIdentity(), origin, unit, length,
                       layerMask, triggers, out);
}

bool PhysicsWorld::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                               std::uint32_t layerMask, RaycastHit& out, QueryTriggers triggers) {
    if (!(radius > 0) || !std::isfinite(radius) || !finite(point1) || !finite(point2)) {
        Log::error("physics: capsuleCast needs finite points " + describe(point1) + ", " + describe(point2) +
                   " and a radius > 0, got " + std::to_string(radius));
        return false;
    }
    const Vec3 centre = (point1 + point2) * 0.5f;
    Vec3 unit;
    float length;
    if (!prepareCast("capsuleCast", centre, direction, maxDistance, unit, length)) return false;
    // Bullet's capsule lies along its local Y between the cap centres.
    const Vec3 axis = point2 - point1;
    const float span = axis.length();
    const btQuaternion rotation =
        span > 1e-6f ? shortestArcQuat(btVector3(0, 1, 0), toBt(axis / span)) : btQuaternion::getIdentity();
    const btCapsuleShape capsule(radius, span);
    return sweepConvex(*impl_, capsule, rotation, centre, unit, length, layerMask, triggers, out);
}

void PhysicsWorld::overlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                 std::vector<PhysicsBodyId>& out, QueryTriggers triggers) {
    out.clear();
    if (!finite(centre) || !(radius >= 0) || !std::isfinite(radius)) {
        Log::error("physics: overlapSphere needs a finite centre " + describe(centre) +
                   " and radius >= 0, got " + std::to_string(radius));
        return;
    }
    impl_->prepareQueries();
    impl_->querySphere.setUnscaledRadius(radius);
    impl_->querySphereObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    auto& touching = impl_->touching;
    touching.clear();
    TouchingBodies cb(&impl_->querySphereObject, layerMask, triggers, touching);
    impl_->world.contactTest(&impl_->querySphereObject, cb);
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    for (const btCollisionObject* object : touching)
        out.push_back(impl_->idOf(object));
}

void PhysicsWorld::stepTriggers(std::vector<TriggerEvent>& events) {
    events.clear();
    takeEndedPairs(events);
    Impl& m = *impl_;
    m.prepareQueries();

    auto& touching = m.touching;
    m.currentPairs.clear();
    for (std::uint32_t index : m.triggerBodies) {
        Impl::Body& trigger = *m.bodies[index];
        if (!trigger.enabled) continue;
        touching.clear();
        TriggerContacts cb(&trigger.object, touching, m);
        m.world.contactTest(&trigger.object, cb);
        const PhysicsBodyId triggerId{index, trigger.generation};
        for (const btCollisionObject* object : touching) {
            const PhysicsBodyId otherId = m.idOf(object);
            m.currentPairs.push_back({pairKey(index, otherId.index), triggerId, otherId});
        }
    }
    auto byKey = [](const Impl::Pair& a, const Impl::Pair& b) { return a.key < b.key; };
    std::sort(m.currentPairs.begin(), m.currentPairs.end(), byKey);
    m.currentPairs.erase(std::unique(m.currentPairs.begin(), m.currentPairs.end(),
                                     [](const Impl::Pair& a, const Impl::Pair& b) { return a.key == b.key; }),
                         m.currentPairs.end());

    auto emit = [&](TriggerEvent::Phase phase, const Impl::Pair& p) {
        events.push_back(
            {phase, p.trigger, p.other, m.bodies[p.trigger.index]->owner, m.bodies[p.other.index]->owner});
    };
    std::size_t i = 0, j = 0;
    while (i < m.pairs.size() || j < m.currentPairs.size()) {
        if (j == m.currentPairs.size() || (i < m.pairs.size() && m.pairs[i].key < m.currentPairs[j].key)) {
            emit(TriggerEvent::Phase::Exit, m.pairs[i++]);
        } else if (i == m.pairs.size() || m.currentPairs[j].key < m.pairs[i].key) {
            emit(TriggerEvent::Phase::Enter, m.currentPairs[j++]);
        } else {
            emit(TriggerEvent::Phase::Stay, m.currentPairs[j++]);
            ++i;
        }
    }
    std::swap(m.pairs, m.currentPairs);
}

void PhysicsWorld::takeEndedPairs(std::vector<TriggerEvent>& events) {
    events.insert(events.end(), impl_->endedPairs.begin(), impl_->endedPairs.end());
    impl_->endedPairs.clear();
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size() - impl_->freeSlots.size(); }

void* PhysicsWorld::nativeWorld() {
    impl_->prepareQueries();
    return &impl_->world;
}

} // namespace gw
