/*
 * Passes a collider's changes to the physics system and writes its shape out for the navigation
 * build. Setters store the new value first and then report through system_, which is null until
 * the collider has a body; before that, a change is only stored. The navigation half reads
 * localShape() and the transform directly, so it needs no body. appendNavTriangles makes the
 * triangles and appendNavSource records the inputs they come from: an input added to the first
 * must be added to the second, or changed geometry would compare as equal.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsSystem.h"

namespace gw {

Object* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// Also covers a collider that got a body (through ignoreCollision) but never woke.
Collider::~Collider() {
    if (system_) system_->colliderDestroyed(*this);
}

void Collider::setTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    if (system_) system_->flagsChanged(*this);
}

// Goes straight to the world, because only the body's filter changes; body_ names a body only
// while system_ is set.
void Collider::setTriggerLayers(std::uint32_t layers) {
    triggerLayers_ = layers;
    if (system_) system_->world().setTriggerLayers(body_, layers);
}

void Collider::setStatic(bool isStatic) {
    if (isStatic_ == isStatic) return;
    isStatic_ = isStatic;
    if (system_) system_->flagsChanged(*this);
}

void Collider::setCenter(Vec3 center) {
    center_ = center;
    if (system_) system_->place(*this);
}

void Collider::syncTransform() {
    if (system_) system_->place(*this);
}

void Collider::shapeChanged() {
    if (system_) system_->shapeChanged(*this);
}

// Looks the system up through the engine, since system_ may still be null on the first enable.
void Collider::onEnable() { engine().system<PhysicsSystem>().colliderEnabled(*this); }
void Collider::onDisable() {
    if (system_) system_->colliderDisabled(*this);
}
void Collider::onDestroy() {
    if (system_) system_->colliderDestroyed(*this);
}

void Collider::appendNavTriangles(std::vector<NavTriangle>& out) const {
    if (navArea_ == NavArea::None) return;
    const PhysicsShape shape = localShape();
    const Transform& t = transform();
    // The centre is added before the transform, so the offset turns and scales with the object.
    auto world = [&](Vec3 local) { return t.transformPoint(center_ + local); };
    if (shape.kind == PhysicsShape::Kind::Mesh) {
        // The bound drops an incomplete last triple: with 7 indices, the triangles start at 0 and
        // 3, and 6 is refused because 6 + 2 is not below 7.
        for (std::size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
            const auto& v = shape.vertices;
            out.push_back({world(v[shape.indices[i]]), world(v[shape.indices[i + 1]]),
                           world(v[shape.indices[i + 2]]), navArea_});
        }
        return;
    }
    Vec3 half = shape.halfExtents;
    if (shape.kind == PhysicsShape::Kind::Sphere) half = {shape.radius, shape.radius, shape.radius};
    // A capsule is never shorter than its two caps: radius 0.5 with height 0.6 gives a half height
    // of 0.5, not 0.3.
    if (shape.kind == PhysicsShape::Kind::Capsule)
        half = {shape.radius, std::max(shape.height * 0.5f, shape.radius), shape.radius};
    // A corner is shared by three faces: placed in the world once (the same local point, to the bit, gives
    // the same world point).
    struct Placed {
        Vec3 local, world;
    };
    // Six faces of four corners make 24 lookups, so the array cannot overflow even if no two
    // corners match.
    std::array<Placed, 24> placed;
    std::size_t placedCount = 0;
    auto corner = [&](Vec3 local) {
        for (std::size_t i = 0; i < placedCount; ++i)
            if (std::memcmp(&placed[i].local, &local, sizeof local) == 0) return placed[i].world;
        placed[placedCount] = {local, world(local)};
        return placed[placedCount++].world;
    };
    // Each face as two triangles wound so that cross(b - a, c - a) = face normal.
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {1.0f, -1.0f}) {
            // For side -1 both n and u flip, which leaves w as it was and keeps u x w = n, so
            // opposite faces both wind outwards.
            const Vec3 n = axes[axis] * side;
            const Vec3 u = axes[(axis + 1) % 3] * side;
            const Vec3 w = cross(n, u); // u x w = n
            const Vec3 c = scale(n, half);
            const Vec3 du = scale(u, half), dw = scale(w, half);
            const Vec3 p00 = corner(c - du - dw), p10 = corner(c + du - dw), p11 = corner(c + du + dw),
                       p01 = corner(c - du + dw);
            out.push_back({p00, p10, p11, navArea_});
            out.push_back({p00, p11, p01, navArea_});
        }
    }
}

// Appends to out without clearing it, and writes a collider with NavArea::None too, although that
// one gives no triangles.
void Collider::appendNavSource(std::vector<std::uint32_t>& out) const {
    const auto put = [&out](const auto& value) {
        static_assert(sizeof value % sizeof(std::uint32_t) == 0);
        const std::size_t at = out.size();
        out.resize(at + sizeof value / sizeof(std::uint32_t));
        std::memcpy(out.data() + at, &value, sizeof value);
    };
    const PhysicsShape shape = localShape();
    put(static_cast<std::uint32_t>(shape.kind));
    put(static_cast<std::uint32_t>(navArea_));
    put(center_);
    put(shape.halfExtents);
    put(shape.radius);
    put(shape.height);
    // The sizes first, so that one collider's values never read as the start of the next one's.
    put(static_cast<std::uint32_t>(shape.vertices.size()));
    put(static_cast<std::uint32_t>(shape.indices.size()));
    for (const Vec3& v : shape.vertices)
        put(v);
    out.insert(out.end(), shape.indices.begin(), shape.indices.end());
    std::uint32_t depth = 0;
    // Counts the collider's own transform as well: an object under two parents writes 3, then
    // three poses from itself up to the root.
    for (const Transform* t = &transform(); t; t = t->parent())
        ++depth;
    put(depth);
    for (const Transform* t = &transform(); t; t = t->parent()) {
        put(t->localPosition());
        put(t->localRotation());
        put(t->localScale());
    }
}

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

// Both lists are replaced before the single notification, so new vertices are never paired with
// old indices.
void MeshCollider::setTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shapeChanged();
}

} // namespace gw
