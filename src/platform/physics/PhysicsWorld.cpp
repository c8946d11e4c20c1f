/*
 * Keeps a pool of collision bodies and turns their overlaps into Enter, Stay and Exit events. An
 * id names a slot plus a generation, and calls that take one look it up first, so a stale id is
 * ignored. Setters edit the pooled body, then bring the Bullet object, layer lists, trigger list
 * and grid back into line with it. Changes that affect fixed bodies only set dirty flags, which
 * prepareQueries settles before the next query. Each trigger pass compares its overlaps with those
 * stored by the pass before.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldImpl.h"

namespace gw {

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

// The height includes both caps, and nothing is checked here. At scale 1, radius 0.5 and height 2
// give Bullet a centre distance of 2 - 1 = 1; a height below the diameter is cut to a distance of
// 0, which is a sphere.
PhysicsShape PhysicsShape::capsule(float radius, float height) {
    PhysicsShape s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

// Takes both lists by value and moves them in, so a caller can hand over large meshes without a
// copy. Indices are checked only when the shape reaches add or setShape.
PhysicsShape PhysicsShape::mesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    PhysicsShape s;
    s.kind = Kind::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    return s;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->touching.reserve(64); // a busy street's worth, so that overlap tests seldom allocate
    impl_->walkStack.reserve(64);
}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsBodyId PhysicsWorld::add(const PhysicsBodyDesc& desc) {
    std::string why;
    // All checks come before a slot is taken, so a rejected body leaves the pool unchanged.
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
    // A removed body stays in its slot to keep its generation. If slot 5 held generation 3, the
    // new id is {5, 4} and find rejects the old {5, 3}. Fresh slots start at 1, so the default
    // generation 0 matches no body.
    const std::uint32_t generation = impl_->bodies[index] ? impl_->bodies[index]->generation + 1 : 1;
    impl_->bodies[index] = std::make_unique<Impl::Body>();
    Impl::Body& b = *impl_->bodies[index];
    b.generation = generation;
    b.desc = desc.shape;
    b.scale = desc.scale;
    b.layer = desc.layer;
    b.isTrigger = desc.isTrigger;
    b.triggerLayers = desc.triggerLayers;
    b.isStatic = desc.isStatic;
    b.enabled = desc.enabled;
    b.owner = desc.owner;
    b.alive = true;
    // bodyOf and idOf get from a Bullet object back to its pool slot through this index.
    b.object.setUserIndex(static_cast<int>(index));
    b.object.setWorldTransform(btTransform(toBtRotation(desc.rotation), toBt(desc.position)));
    // The shape and transform must be set before insert, because Bullet computes the broadphase
    // box from them as the object joins.
    impl_->buildShape(b);
    impl_->applyFlags(b);
    if (b.enabled) impl_->insert(b);
    if (b.isTrigger) impl_->syncTriggerList(index, true);
    // Disabled bodies are listed on their layer too; contactTest skips them. The -1 means there is
    // no old layer to leave.
    impl_->moveLayer(index, -1, b.layer);
    return {index, generation};
}

void PhysicsWorld::remove(PhysicsBodyId id) {
    Impl::Body* b = impl_->find(id);
    if (!b) return;
    // Exit events are queued now, with their owners, because the slot may hold another body by the
    // next pass.
    impl_->endPairsOf(id.index);
    impl_->leaveGrid(*b);
    auto& ignored = impl_->ignoredPairs;
    // Keys hold slot indices without generations, so entries left behind would apply to the slot's
    // next body. remove_if keeps the order that the binary searches rely on.
    ignored.erase(std::remove_if(ignored.begin(), ignored.end(),
                                 [&](std::uint64_t key) {
                                     return std::uint32_t(key >> 32) == id.index ||
                                            std::uint32_t(key) == id.index;
                                 }),
                  ignored.end());
    // A disabled body has already left the Bullet world.
    if (b->enabled) impl_->world.removeCollisionObject(&b->object);
    impl_->syncTriggerList(id.index, false);
    impl_->moveLayer(id.index, b->layer, -1);
    b->alive = false;
    // The mesh shape uses the vertex array, which points into desc's vectors, so they are released
    // in that order, and only once the object is out of the world.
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
    // The transform is stored even while the body is disabled; refreshAabb then does nothing, and
    // insert picks the pose up on enabling.
    b->object.setWorldTransform(btTransform(toBtRotation(rotation), toBt(position)));
    impl_->leaveGrid(*b);
    impl_->refreshAabb(*b);
}

void PhysicsWorld::setScale(PhysicsBodyId id, Vec3 newScale) {
    Impl::Body* b = impl_->find(id);
    // The comparison is with the stored scale, so tiny changes add up until they pass the
    // tolerance. A NaN compares as different and so reaches the check below.
    if (!b || nearlyEqual(b->scale, newScale)) return;
    if (!finite(newScale)) {
        Log::error("physics: ignored a non-finite scale " + describe(newScale));
        return;
    }
    b->scale = newScale;
    impl_->leaveGrid(*b);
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
    // The old mesh array points into the vectors replaced here, so buildShape must run before any
    // query.
    b->desc = shape;
    impl_->leaveGrid(*b);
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
    impl_->moveLayer(id.index, b->layer, layer);
    b->layer = layer;
    // Queries filter on the proxy's group, so it is changed in place. A disabled body has no proxy
    // and gets its group from insert.
    if (auto* proxy = b->object.getBroadphaseHandle())
        proxy->m_collisionFilterGroup = static_cast<int>(1u << layer);
}

void PhysicsWorld::setTrigger(PhysicsBodyId id, bool isTrigger) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->isTrigger == isTrigger) return;
    b->isTrigger = isTrigger;
    impl_->applyFlags(*b);
    // Once off the list, the body starts no pairs of its own, and those it had end with Exit in
    // the next pass's merge.
    impl_->syncTriggerList(id.index, isTrigger);
}

void PhysicsWorld::setTriggerLayers(PhysicsBodyId id, std::uint32_t layers) {
    if (Impl::Body* b = impl_->find(id)) b->triggerLayers = layers;
}

void PhysicsWorld::setStatic(PhysicsBodyId id, bool isStatic) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->isStatic == isStatic) return;
    b->isStatic = isStatic;
    impl_->applyFlags(*b);
    // Only a body turned static has to move to the fixed tree. One that stops being static stays
    // there until Bullet sees it move.
    if (isStatic) impl_->treeDirty = true;
}

void PhysicsWorld::setEnabled(PhysicsBodyId id, bool enabled) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        impl_->insert(*b);
    } else {
        // The slot, layer entry, trigger entry and ignored pairs all survive, so enabling only has
        // to insert the object again.
        impl_->endPairsOf(id.index);
        impl_->leaveGrid(*b);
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
    // The search also gives the insertion point that keeps the list sorted. Indices 7 and 3 give
    // the key with 3 in the high half and 7 in the low half, whichever comes first.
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

// Trigger pairing adds the static and ignore rules to the plain overlap test.
struct TriggerContacts : TouchingBodies {
    const PhysicsWorld::Impl& impl;
    const PhysicsWorld::Impl::Body& selfBody;
    PhysicsBodyId selfId;

    TriggerContacts(const btCollisionObject* s, std::vector<const btCollisionObject*>& o,
                    const PhysicsWorld::Impl& i)
        : TouchingBodies(s, i.bodyOf(s).triggerLayers, QueryTriggers::Collide, o), impl(i),
          selfBody(i.bodyOf(s)), selfId(i.idOf(s)) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!passesFilter(proxy, layerMask, QueryTriggers::Collide)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto& other = impl.bodyOf(object);
        if (selfBody.isStatic && other.isStatic) return false;
        if (other.isTrigger) {
            // The filter above checked this trigger's mask against the other's layer; this checks
            // the reverse. With triggers 3 and 8, the pair is recorded in 3's test and refused in
            // 8's.
            if ((other.triggerLayers & (1u << selfBody.layer)) == 0) return false;
            // Two triggers pair once: from the one with the lower index.
            if (static_cast<std::uint32_t>(object->getUserIndex()) < selfId.index) return false;
        }
        const PhysicsBodyId otherId = impl.idOf(object);
        return !std::binary_search(impl.ignoredPairs.begin(), impl.ignoredPairs.end(),
                                   unorderedPairKey(selfId, otherId));
    }
};

} // namespace

void PhysicsWorld::stepTriggers(std::vector<TriggerEvent>& events) {
    events.clear();
    // Ended pairs have already left the stored set, so the merge cannot report them again. A body
    // disabled and enabled between passes gives Exit here, then Enter below if it still overlaps.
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
        m.contactTest(trigger.object, cb, trigger.triggerLayers);
        const PhysicsBodyId triggerId{index, trigger.generation};
        for (const btCollisionObject* object : touching) {
            const PhysicsBodyId otherId = m.idOf(object);
            m.currentPairs.push_back({pairKey(index, otherId.index), triggerId, otherId});
        }
    }
    auto byKey = [](const Impl::Pair& a, const Impl::Pair& b) { return a.key < b.key; };
    std::sort(m.currentPairs.begin(), m.currentPairs.end(), byKey);
    // The callback drops only consecutive repeats, so one body can appear twice in a trigger's
    // results.
    m.currentPairs.erase(std::unique(m.currentPairs.begin(), m.currentPairs.end(),
                                     [](const Impl::Pair& a, const Impl::Pair& b) { return a.key == b.key; }),
                         m.currentPairs.end());

    // Reading both slots is sound because remove and setEnabled(false) strip a body's pairs from
    // the stored set first.
    auto emit = [&](TriggerEvent::Phase phase, const Impl::Pair& p) {
        events.push_back(
            {phase, p.trigger, p.other, m.bodies[p.trigger.index]->owner, m.bodies[p.other.index]->owner});
    };
    std::size_t i = 0, j = 0;
    // Merges two sorted lists. With old keys 10, 20 and new keys 20, 30, key 10 gives Exit, 20
    // gives Stay and 30 gives Enter.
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
    // This pass becomes the baseline for the next, and the old buffer is kept for reuse.
    std::swap(m.pairs, m.currentPairs);
}

void PhysicsWorld::takeEndedPairs(std::vector<TriggerEvent>& events) {
    events.insert(events.end(), impl_->endedPairs.begin(), impl_->endedPairs.end());
    // Clearing means each queued Exit is handed out once, whether here directly or through
    // stepTriggers.
    impl_->endedPairs.clear();
}

// Disabled bodies count, since they keep their slots.
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size() - impl_->freeSlots.size(); }

void* PhysicsWorld::nativeWorld() {
    impl_->prepareQueries();
    return &impl_->world;
}

} // namespace gw
