#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldImpl.h"

namespace gw {

// The world's queries: rays, lines, exact box sweeps and convex casts, and sphere overlaps.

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

// A node is passed over when the ray (or swept box) enters it this far beyond the nearest hit so far.
// Bullet's iterative casts report a hit when the shapes come within about a centimetre, so a hit can lie
// a little before its box; the slack keeps every body that could still be the nearest in the walk.
constexpr btScalar kPassOverSlack = 0.1f;

// The candidates of a cast from `from` to `to` (a ray, or the box [boxMin, boxMax] about it swept along),
// handed to `walk` nearest-first as far as cheaply known: the moving bodies by the broadphase's own tree
// (Bullet's order, the second child before the first), then the fixed ones by the grid's cells along
// the path (each cell's bodies in index order; a long sweep walks the fixed tree instead). Both stop
// short at the nearest hit the callback holds: a node or cell entered beyond it cannot hold a nearer
// hit. Bullet's walk goes on to the ray's end past a wall a metre ahead. `closest` is the callback's hit
// fraction of the whole cast (1 until something is hit); `isRay` when the box is empty.
void walkBroadphase(PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to,
                    btBroadphaseRayCallback& walk, const btScalar& closest, const btVector3& boxMin,
                    const btVector3& boxMax, bool isRay) {
    // btRayAabb2's test on a box grown by the swept box, written out with everything it reads held in
    // registers: the same operations in the same order, so the same boxes pass.
    const btScalar length = walk.m_lambda_max;
    const btScalar fx = from.x(), fy = from.y(), fz = from.z();
    const btScalar ix = walk.m_rayDirectionInverse.x(), iy = walk.m_rayDirectionInverse.y(),
                   iz = walk.m_rayDirectionInverse.z();
    const unsigned sx = walk.m_signs[0], sy = walk.m_signs[1], sz = walk.m_signs[2];
    const btScalar lx = boxMax.x(), ly = boxMax.y(), lz = boxMax.z(); // off a box's minimum corner
    const btScalar hx = boxMin.x(), hy = boxMin.y(), hz = boxMin.z(); // off its maximum corner
    btScalar reach = std::min(length, closest * length + kPassOverSlack);
    auto passes = [&](const btVector3& lo, const btVector3& hi) {
        const btScalar bx[2] = {lo.x() - lx, hi.x() - hx}, by[2] = {lo.y() - ly, hi.y() - hy},
                       bz[2] = {lo.z() - lz, hi.z() - hz};
        btScalar enter = (bx[sx] - fx) * ix, leave = (bx[1 - sx] - fx) * ix;
        const btScalar enterY = (by[sy] - fy) * iy, leaveY = (by[1 - sy] - fy) * iy;
        if (enter > leaveY || enterY > leave) return false;
        if (enterY > enter) enter = enterY;
        if (leaveY < leave) leave = leaveY;
        const btScalar enterZ = (bz[sz] - fz) * iz, leaveZ = (bz[1 - sz] - fz) * iz;
        if (enter > leaveZ || enterZ > leave) return false;
        if (enterZ > enter) enter = enterZ;
        if (leaveZ < leave) leave = leaveZ;
        return enter < reach && leave > 0;
    };
    auto candidate = [&](const btBroadphaseProxy* proxy) {
        walk.process(proxy);
        reach = std::min(length, closest * length + kPassOverSlack);
    };
    std::vector<const btDbvtNode*>& stack = impl.walkStack;
    if (stack.size() < 64) stack.resize(64);
    auto walkTree = [&](const btDbvt& set) {
        if (!set.m_root) return;
        const btDbvtNode** nodes = stack.data();
        std::size_t depth = 0;
        nodes[depth++] = set.m_root;
        while (depth > 0) {
            const btDbvtNode* node = nodes[--depth];
            if (!passes(node->volume.Mins(), node->volume.Maxs())) continue;
            if (node->isinternal()) {
                if (depth + 2 > stack.size()) {
                    stack.resize(stack.size() * 2);
                    nodes = stack.data();
                }
                nodes[depth++] = node->childs[0];
                nodes[depth++] = node->childs[1];
            } else {
                candidate(static_cast<const btBroadphaseProxy*>(node->data));
            }
        }
    };
    walkTree(impl.broadphase.m_sets[0]);
    if (impl.gridNx == 0) {
        walkTree(impl.broadphase.m_sets[1]);
        return;
    }

    const std::uint32_t mark = impl.nextVisit();
    auto visitCell = [&](int cx, int cz) {
        const auto cell = static_cast<std::size_t>(cz * impl.gridNx + cx);
        for (std::uint32_t i = impl.gridStart[cell]; i < impl.gridStart[cell + 1]; ++i) {
            const btCollisionObject& object = impl.gridBodies[i]->object;
            std::uint32_t& seen = impl.visited[static_cast<std::size_t>(object.getUserIndex())];
            if (seen == mark) continue;
            seen = mark;
            const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
            if (passes(proxy->m_aabbMin, proxy->m_aabbMax)) candidate(proxy);
        }
    };
    const btScalar cell = impl.gridCell;
    const btScalar gx0 = impl.gridX0, gz0 = impl.gridZ0;
    const btScalar gx1 = gx0 + cell * btScalar(impl.gridNx), gz1 = gz0 + cell * btScalar(impl.gridNz);
    if (!isRay) {
        // A sweep: every cell under the swept box, when they are few.
        const btScalar x0 = std::min(fx, to.x()) + boxMin.x(), x1 = std::max(fx, to.x()) + boxMax.x();
        const btScalar z0 = std::min(fz, to.z()) + boxMin.z(), z1 = std::max(fz, to.z()) + boxMax.z();
        if (x1 < gx0 || x0 > gx1 || z1 < gz0 || z0 > gz1) return;
        const int cx0 = impl.cellX(x0), cx1 = impl.cellX(x1), cz0 = impl.cellZ(z0), cz1 = impl.cellZ(z1);
        if ((cx1 - cx0 + 1) * (cz1 - cz0 + 1) > 16) {
            walkTree(impl.broadphase.m_sets[1]);
            return;
        }
        for (int cz = cz0; cz <= cz1; ++cz)
            for (int cx = cx0; cx <= cx1; ++cx)
                visitCell(cx, cz);
        return;
    }
    // A ray: the cells it crosses over the ground, in the order it crosses them, while they begin
    // before its nearest hit.
    const btScalar dx = (to.x() - fx) / length, dz = (to.z() - fz) / length;
    btScalar t0 = 0, t1 = length;
    auto clip = [&](btScalar f, btScalar d, btScalar lo, btScalar hi) {
        if (std::fabs(d) < btScalar(1e-12)) return f >= lo && f <= hi;
        btScalar a = (lo - f) / d, b = (hi - f) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(fx, dx, gx0, gx1) || !clip(fz, dz, gz0, gz1)) return;
    int cx = impl.cellX(fx + dx * t0), cz = impl.cellZ(fz + dz * t0);
    const int stepX = dx > 0 ? 1 : dx < 0 ? -1 : 0, stepZ = dz > 0 ? 1 : dz < 0 ? -1 : 0;
    btScalar nextX = stepX == 0 ? BT_LARGE_FLOAT : (gx0 + btScalar(cx + (stepX > 0)) * cell - fx) / dx;
    btScalar nextZ = stepZ == 0 ? BT_LARGE_FLOAT : (gz0 + btScalar(cz + (stepZ > 0)) * cell - fz) / dz;
    const btScalar acrossX = stepX == 0 ? BT_LARGE_FLOAT : cell / std::fabs(dx);
    const btScalar acrossZ = stepZ == 0 ? BT_LARGE_FLOAT : cell / std::fabs(dz);
    btScalar enter = t0;
    while (enter <= reach) {
        visitCell(cx, cz);
        if (nextX < nextZ) {
            if (nextX > t1) break;
            cx += stepX;
            enter = nextX;
            nextX += acrossX;
        } else {
            if (nextZ > t1) break;
            cz += stepZ;
            enter = nextZ;
            nextZ += acrossZ;
        }
        if (cx < 0 || cx >= impl.gridNx || cz < 0 || cz >= impl.gridNz) break;
    }
}

// Exact ray entry into a capsule: the points within `radius` of the segment from (0, -half, 0) to
// (0, half, 0) in the body's frame (a sphere is one of no length). Bullet's iterative cast stops within a
// centimetre of the surface and costs ~30x more. False when the ray misses, ends first, or starts inside.
bool rayEntersRounded(const btCollisionObject& object, btScalar half, btScalar radius, const btVector3& from,
                      const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btTransform& pose = object.getWorldTransform();
    const btVector3 origin = pose.invXform(from);
    const btVector3 delta = pose.getBasis().transpose() * (to - from);
    const btScalar r2 = radius * radius;
    auto axisPoint = [&](const btVector3& p) { return btVector3(0, btClamped(p.y(), -half, half), 0); };
    if ((origin - axisPoint(origin)).length2() <= r2) return false;
    // The capsule is the side of its cylinder between the caps' centres and the two caps: the ray
    // enters it where it first enters one of them.
    btScalar enter = BT_LARGE_FLOAT;
    const btScalar across = delta.x() * delta.x() + delta.z() * delta.z();
    if (across > btScalar(1e-12)) {
        const btScalar b = origin.x() * delta.x() + origin.z() * delta.z();
        const btScalar c = origin.x() * origin.x() + origin.z() * origin.z() - r2;
        const btScalar disc = b * b - across * c;
        if (disc < 0) return false; // passes the whole cylinder by
        const btScalar t = (-b - btSqrt(disc)) / across;
        if (t >= 0 && btFabs(origin.y() + t * delta.y()) <= half) enter = t;
    }
    const btScalar along = delta.length2();
    for (const btScalar cap : {-half, half}) {
        const btVector3 m = origin - btVector3(0, cap, 0);
        const btScalar b = m.dot(delta), c = m.length2() - r2;
        const btScalar disc = b * b - along * c;
        if (disc < 0) continue;
        const btScalar t = (-b - btSqrt(disc)) / along;
        if (t >= 0 && t < enter) enter = t;
        if (half == 0) break;
    }
    if (enter > 1) return false;
    const btVector3 at = origin + delta * enter;
    fraction = enter;
    normal = pose.getBasis() * (at - axisPoint(at)).normalized();
    return true;
}

// Walks the broadphase along a ray and hands each candidate's hit to a Bullet result callback, as
// btCollisionWorld::rayTest does, with boxes answered by rayEntersBox and capsules and spheres by
// rayEntersRounded.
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
        const int type = shape->getShapeType();
        if (type == CAPSULE_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) {
            btScalar half = 0, radius;
            if (type == CAPSULE_SHAPE_PROXYTYPE) {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                half = capsule->getHalfHeight();
                radius = capsule->getRadius();
            } else {
                radius = static_cast<const btSphereShape*>(shape)->getRadius();
            }
            btScalar fraction;
            btVector3 normal;
            if (rayEntersRounded(*object, half, radius, from, to, fraction, normal) &&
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
    walkBroadphase(impl, from, to, walk, cb.m_closestHitFraction, boxMin, boxMax, false);
    if (!cb.hasHit()) return false;
    out.point = fromBt(cb.m_hitPointWorld);
    out.normal = fromBt(cb.m_hitNormalWorld.normalized());
    out.distance = cb.m_closestHitFraction * length;
    out.body = impl.idOf(cb.m_hitCollisionObject);
    out.collider = impl.bodyOf(cb.m_hitCollisionObject).owner;
    return true;
}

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
    walkBroadphase(*impl_, from, to, walk, cb.m_closestHitFraction, btVector3(0, 0, 0), btVector3(0, 0, 0),
                   true);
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
    walkBroadphase(*impl_, from, to, walk, cb.m_closestHitFraction, btVector3(0, 0, 0), btVector3(0, 0, 0),
                   true);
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

namespace {

// Bullet's capsule lies along its local Y between the cap centres.
btQuaternion capsuleRotation(Vec3 point1, Vec3 point2) {
    const Vec3 axis = point2 - point1;
    const float span = axis.length();
    return span > 1e-6f ? shortestArcQuat(btVector3(0, 1, 0), toBt(axis / span))
                        : btQuaternion::getIdentity();
}

// The deepest contact of a test object, turned into the move that takes the test object out.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    std::uint32_t layerMask;
    QueryTriggers triggers;
    float depth = 0;
    btVector3 push{0, 0, 0};

    DeepestContact(const btCollisionObject* s, std::uint32_t mask, QueryTriggers t)
        : self(s), layerMask(mask), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return passesFilter(proxy, layerMask, triggers);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = -static_cast<float>(cp.getDistance());
        if (d <= depth) return 0;
        depth = d;
        // The normal points from the second object towards the first.
        push = cp.m_normalWorldOnB * (a->getCollisionObject() == self ? d : -d);
        return 0;
    }
};

} // namespace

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
    const float span = (point2 - point1).length();
    const btQuaternion rotation = capsuleRotation(point1, point2);
    const btCapsuleShape capsule(radius, span);
    return sweepConvex(*impl_, capsule, rotation, centre, unit, length, layerMask, triggers, out);
}

Vec3 PhysicsWorld::capsulePenetration(Vec3 point1, Vec3 point2, float radius, std::uint32_t layerMask,
                                      QueryTriggers triggers) {
    if (!(radius > 0) || !std::isfinite(radius) || !finite(point1) || !finite(point2)) {
        Log::error("physics: capsulePenetration needs finite points " + describe(point1) + ", " +
                   describe(point2) + " and a radius > 0, got " + std::to_string(radius));
        return {};
    }
    impl_->prepareQueries();
    const float span = (point2 - point1).length();
    const btQuaternion rotation = capsuleRotation(point1, point2);
    btCapsuleShape capsule(radius, span);
    btCollisionObject object;
    object.setCollisionShape(&capsule);
    object.setWorldTransform(btTransform(rotation, toBt((point1 + point2) * 0.5f)));
    DeepestContact cb(&object, layerMask, triggers);
    impl_->contactTest(object, cb, layerMask);
    return {cb.push.x(), cb.push.y(), cb.push.z()};
}

void PhysicsWorld::overlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                 std::vector<PhysicsBodyId>& out, QueryTriggers triggers) {
    out.clear();
    if (!finite(centre) || !(radius >= 0) || !std::isfinite(radius)) {
        Log::error("physics: overlapSphere needs a finite centre " + describe(centre) +
                   " and radius >= 0, got " + std::to_string(radius));
        return;
    }
    Impl& m = *impl_;
    m.prepareQueries();
    m.querySphere.setUnscaledRadius(radius);
    m.querySphereObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    auto& touching = m.touching;
    touching.clear();
    TouchingBodies cb(&m.querySphereObject, layerMask, triggers, touching);
    m.contactTest(m.querySphereObject, cb, layerMask);
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    for (const btCollisionObject* object : touching)
        out.push_back(impl_->idOf(object));
}

} // namespace gw
