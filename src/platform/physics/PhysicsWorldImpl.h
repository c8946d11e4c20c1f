#pragma once
// Inside the collision world: the body pool the world keeps and the helpers its two sources share
// (PhysicsWorld.cpp: bodies and trigger pairs; PhysicsQueries.cpp: casts and sweeps). Only those two
// include this.
#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

inline constexpr float kScaleEpsilon = 1e-6f;
// A sweep hit this close to the start means the sphere began inside that collider.
inline constexpr float kStartOverlapDistance = 1e-4f;
// An overlap query whose layers hold no more bodies than this tests them one by one.
inline constexpr std::size_t kFewBodies = 64;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// A zero quaternion (bad data) reads as no rotation rather than poisoning the transform with NaN.
inline btQuaternion toBtRotation(Quat q) {
    const btQuaternion r(q.x, q.y, q.z, q.w);
    return r.length2() > 1e-12f ? r.normalized() : btQuaternion::getIdentity();
}

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline bool nearlyEqual(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) <= kScaleEpsilon && std::fabs(a.y - b.y) <= kScaleEpsilon &&
           std::fabs(a.z - b.z) <= kScaleEpsilon;
}

inline bool isTriggerObject(const btCollisionObject* object) {
    return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The layer bit lives in the broadphase proxy's filter group, so the test needs no body lookup.
inline bool passesFilter(const btBroadphaseProxy* proxy, std::uint32_t layerMask, QueryTriggers triggers) {
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask) == 0) return false;
    if (triggers == QueryTriggers::Collide) return true;
    return !isTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

inline std::string describe(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A validated query ray: unit direction and a finite length; false when there is nothing to cast.
inline bool prepareCast(const char* query, Vec3 origin, Vec3 direction, float maxDistance, Vec3& unit,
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

inline std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }
inline std::uint64_t unorderedPairKey(PhysicsBodyId a, PhysicsBodyId b) {
    return a.index < b.index ? pairKey(a.index, b.index) : pairKey(b.index, a.index);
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
        std::uint32_t triggerLayers = kAllLayers;
        bool isStatic = false;
        bool enabled = true;
        bool alive = false;
        bool inGrid = false; // in the casts' grid of fixed bodies
        std::uint32_t generation = 0;
        Collider* owner = nullptr;
    };

    struct Pair {
        std::uint64_t key;
        PhysicsBodyId trigger;
        PhysicsBodyId other;
    };

    // Contacts are only ever tested a pair at a time (triggers, overlaps), so the few manifolds and
    // algorithms alive at once fit small pools; Bullet's default 4,096 of each wrote several megabytes at
    // every start (a miss would fall back to the heap).
    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 64;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
        return info;
    }
    btDefaultCollisionConfiguration configuration{smallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    // No pair cache: nothing here needs broadphase pairs (triggers use contact tests), and an empty cache
    // keeps the broadphase from pairing hundreds of static boxes.
    btNullPairCache nullPairs;
    btDbvtBroadphase broadphase{&nullPairs};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> triggerBodies;
    std::array<std::vector<Body*>, 32> onLayer; // the live bodies of each layer, as they joined it
    std::vector<std::uint64_t> ignoredPairs;    // sorted unordered pair keys
    std::vector<Pair> pairs;                    // sorted by key: the overlaps of the last pass
    std::vector<Pair> currentPairs;
    std::vector<TriggerEvent> endedPairs;
    std::vector<const btCollisionObject*> touching; // scratch of overlap and trigger tests
    std::vector<const btDbvtNode*> walkStack;       // scratch of the casts' broadphase walks
    bool treeDirty = false;
    bool gridDirty = false;
    btScalar gridX0 = 0, gridZ0 = 0, gridCell = kCell;
    int gridNx = 0, gridNz = 0;
    std::vector<std::uint32_t> gridStart, gridFill; // cell c's bodies: gridBodies[start[c], start[c + 1])
    std::vector<Body*> gridBodies;
    std::vector<std::uint32_t> visited; // by body index: the last cast that tested it
    std::uint32_t visit = 0;

    // Scratch objects reused by every query.
    btSphereShape querySphere{1.0f};
    btCollisionObject querySphereObject;

    Impl() {
        // Pairs are never read, so the broadphase must not look for them on every move.
        broadphase.m_deferedcollide = true;
        // A moving body's leaf is grown ahead of it by half its size, so that a walker or a car moves
        // on inside it for a dozen frames before the leaf is put back in the tree (it was every frame
        // or two). The casts and overlaps test the bodies themselves; a larger leaf only lets one more
        // candidate through now and then.
        broadphase.m_prediction = 1;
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

    // Bullet's contact test of `object` against the world, for a callback that takes bodies on `layers`
    // only (after prepareQueries). When those layers hold few bodies (the people in a street, say) each
    // is tested on its own; else the bodies whose boxes meet the object's are found by the moving tree
    // and the fixed bodies' grid rather than by walking the whole city's tree. Either way the bounds let
    // through every body Bullet's walk would test and each is tested as it does, so the callback sees
    // the same bodies (in another order).
    void contactTest(btCollisionObject& object, btCollisionWorld::ContactResultCallback& cb,
                     std::uint32_t layers) {
        btVector3 low, high;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
        auto test = [&](Body& b) {
            btBroadphaseProxy* proxy = b.object.getBroadphaseHandle();
            if (&b.object == &object || !b.enabled || !proxy ||
                !TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax) ||
                !cb.needsCollision(proxy))
                return;
            world.contactPairTest(&object, &b.object, cb);
        };
        std::size_t onLayers = 0;
        for (std::uint32_t m = layers; m != 0; m &= m - 1)
            onLayers += onLayer[static_cast<std::size_t>(std::countr_zero(m))].size();
        if (onLayers > kFewBodies) {
            bodiesMeeting(low, high, test);
            return;
        }
        for (std::uint32_t m = layers; m != 0; m &= m - 1) // the layers in rising order
            for (Body* b : onLayer[static_cast<std::size_t>(std::countr_zero(m))])
                test(*b);
    }

    // Hands `visit` each body whose broadphase box meets [low, high] (and, now and then, one whose box
    // misses it): the moving tree's leaves, then the fixed bodies by the grid's cells (by the fixed tree
    // when there is no grid or the box covers many cells), each once.
    template <class Visit> void bodiesMeeting(const btVector3& low, const btVector3& high, Visit&& visit) {
        const btDbvtVolume box = btDbvtVolume::FromMM(low, high);
        auto walkTree = [&](const btDbvt& set) {
            if (!set.m_root) return;
            if (walkStack.size() < 64) walkStack.resize(64);
            std::size_t depth = 0;
            walkStack[depth++] = set.m_root;
            while (depth > 0) {
                const btDbvtNode* node = walkStack[--depth];
                if (!Intersect(node->volume, box)) continue;
                if (node->isinternal()) {
                    if (depth + 2 > walkStack.size()) walkStack.resize(walkStack.size() * 2);
                    walkStack[depth++] = node->childs[0];
                    walkStack[depth++] = node->childs[1];
                } else {
                    visit(bodyOf(static_cast<const btCollisionObject*>(
                        static_cast<const btBroadphaseProxy*>(node->data)->m_clientObject)));
                }
            }
        };
        walkTree(broadphase.m_sets[0]);
        if (gridNx == 0) {
            walkTree(broadphase.m_sets[1]);
            return;
        }
        const int cx0 = cellX(low.x()), cx1 = cellX(high.x()), cz0 = cellZ(low.z()), cz1 = cellZ(high.z());
        if ((cx1 - cx0 + 1) * (cz1 - cz0 + 1) > 64) {
            walkTree(broadphase.m_sets[1]);
            return;
        }
        const std::uint32_t mark = nextVisit();
        for (int cz = cz0; cz <= cz1; ++cz)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const auto cell = static_cast<std::size_t>(cz * gridNx + cx);
                for (std::uint32_t i = gridStart[cell]; i < gridStart[cell + 1]; ++i) {
                    Body& b = *gridBodies[i];
                    std::uint32_t& seen = visited[static_cast<std::size_t>(b.object.getUserIndex())];
                    if (seen == mark) continue;
                    seen = mark;
                    visit(b);
                }
            }
    }

    void moveLayer(std::uint32_t index, int from, int to) {
        Body* b = bodies[index].get();
        if (from >= 0) {
            auto& list = onLayer[static_cast<std::size_t>(from)];
            list.erase(std::find(list.begin(), list.end(), b));
        }
        if (to >= 0) onLayer[static_cast<std::size_t>(to)].push_back(b);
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

    // After static inserts, once, before the next query: the static bodies move to the broadphase's
    // tree of fixed bodies (rebuilt top-down to sets of 16, then bottom-up: Bullet's own optimise hands
    // sets of 128 to its bottom-up pass, whose cost grows with the cube of the set) and into the casts'
    // grid; the moving ones keep a tree of their own. A static body moved, resized, switched off or
    // removed leaves the grid (Bullet moves a fixed body that moves back to the moving tree), which is
    // then made again before the next query.
    void prepareQueries() {
        if (treeDirty) {
            for (const auto& body : bodies)
                if (body && body->alive && body->enabled && body->isStatic) toFixedTree(*body);
            broadphase.m_sets[1].optimizeTopDown(16);
            treeDirty = false;
            gridDirty = true;
        }
        if (gridDirty) buildGrid();
    }

    // What Bullet's broadphase does with a proxy that stayed put for a while (its pair search aside,
    // which is never run here): out of the moving tree, into the fixed one, on the fixed stage's list.
    void toFixedTree(Body& b) {
        auto* proxy = static_cast<btDbvtProxy*>(b.object.getBroadphaseHandle());
        if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) return;
        btDbvtProxy*& from = broadphase.m_stageRoots[proxy->stage];
        if (proxy->links[0])
            proxy->links[0]->links[1] = proxy->links[1];
        else
            from = proxy->links[1];
        if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
        btDbvtProxy*& to = broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT];
        proxy->links[0] = nullptr;
        proxy->links[1] = to;
        if (to) to->links[0] = proxy;
        to = proxy;
        broadphase.m_sets[0].remove(proxy->leaf);
        proxy->leaf =
            broadphase.m_sets[1].insert(btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), proxy);
        proxy->stage = btDbvtBroadphase::STAGECOUNT;
    }

    // The fixed bodies by the cells of a grid over the ground (x, z) that their boxes cover (grown by a
    // little, so a cast along a cell's edge finds them from either side), each cell's bodies in index
    // order. A cast visits the cells along its path, nearest first, and stops at the first cell that
    // begins beyond its nearest hit: a few cells of a few bodies each instead of the tree's
    // few dozen nodes.
    static constexpr btScalar kCell = 8;
    static constexpr btScalar kCellMargin = 0.05f;
    static constexpr int kMaxCells = 256; // per side; a wider world gets wider cells
    void buildGrid() {
        gridDirty = false;
        for (const auto& body : bodies)
            if (body) body->inGrid = false;
        gridBodies.clear();
        gridStart.assign(1, 0);
        gridNx = gridNz = 0;
        btScalar x0 = BT_LARGE_FLOAT, z0 = BT_LARGE_FLOAT, x1 = -BT_LARGE_FLOAT, z1 = -BT_LARGE_FLOAT;
        auto fixed = [](const Body& b) {
            const auto* proxy = static_cast<const btDbvtProxy*>(b.object.getBroadphaseHandle());
            return b.alive && b.enabled && proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT;
        };
        for (const auto& body : bodies) {
            if (!body || !fixed(*body)) continue;
            const btBroadphaseProxy* proxy = body->object.getBroadphaseHandle();
            x0 = std::min(x0, proxy->m_aabbMin.x() - kCellMargin);
            z0 = std::min(z0, proxy->m_aabbMin.z() - kCellMargin);
            x1 = std::max(x1, proxy->m_aabbMax.x() + kCellMargin);
            z1 = std::max(z1, proxy->m_aabbMax.z() + kCellMargin);
        }
        if (x0 > x1) return;
        gridCell = std::max(kCell, std::max(x1 - x0, z1 - z0) / btScalar(kMaxCells));
        gridX0 = x0;
        gridZ0 = z0;
        gridNx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / gridCell)));
        gridNz = std::max(1, static_cast<int>(std::ceil((z1 - z0) / gridCell)));
        gridStart.assign(static_cast<std::size_t>(gridNx * gridNz) + 1, 0);
        // Two passes: count each cell's bodies, then place them.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& body : bodies) {
                if (!body || !fixed(*body)) continue;
                const btBroadphaseProxy* proxy = body->object.getBroadphaseHandle();
                const int cx0 = cellX(proxy->m_aabbMin.x() - kCellMargin),
                          cx1 = cellX(proxy->m_aabbMax.x() + kCellMargin);
                const int cz0 = cellZ(proxy->m_aabbMin.z() - kCellMargin),
                          cz1 = cellZ(proxy->m_aabbMax.z() + kCellMargin);
                for (int cz = cz0; cz <= cz1; ++cz)
                    for (int cx = cx0; cx <= cx1; ++cx) {
                        const auto cell = static_cast<std::size_t>(cz * gridNx + cx);
                        if (pass == 0)
                            ++gridStart[cell + 1];
                        else
                            gridBodies[gridFill[cell]++] = body.get();
                    }
                body->inGrid = true;
            }
            if (pass == 0) {
                for (std::size_t i = 1; i < gridStart.size(); ++i)
                    gridStart[i] += gridStart[i - 1];
                gridBodies.assign(gridStart.back(), nullptr);
                gridFill.assign(gridStart.begin(), gridStart.end() - 1);
            }
        }
        if (visited.size() < bodies.size()) visited.resize(bodies.size(), 0);
    }
    int cellX(btScalar x) const {
        return std::clamp(static_cast<int>(std::floor((x - gridX0) / gridCell)), 0, gridNx - 1);
    }
    int cellZ(btScalar z) const {
        return std::clamp(static_cast<int>(std::floor((z - gridZ0) / gridCell)), 0, gridNz - 1);
    }
    // A fresh mark for the bodies one cast has seen (a body spans several cells).
    std::uint32_t nextVisit() {
        if (++visit == 0) {
            std::fill(visited.begin(), visited.end(), 0);
            visit = 1;
        }
        return visit;
    }
    // A body in the grid changed: the grid is made again before the next query.
    void leaveGrid(const Body& b) {
        if (b.inGrid) gridDirty = true;
    }
};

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

} // namespace gw
