/*
 * Derives world poses from local values up the chain of parents, and turns world-space writes back
 * into local values. World position and rotation are kept on first read. A write that changes
 * bits, or a new parent, moves the change count and the stamp on and drops the kept values from
 * there down. World scale and matrices are worked out on every call. Because keeping is lazy, even
 * a const read may write to this transform and those above it.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace gw {

// A set flag covers this transform and its whole subtree, so repeated writes with no read in
// between stop here at once. A moved transform may have its stamp raised twice, so stamps are for
// comparing, not for counting changes.
void Transform::forgetWorld() {
    if (noneKeptBelow_) return;
    // A reader of the kept rotation holds the stamp it read with: its pose has changed now.
    if (positionKept_ || rotationKept_) ++worldStamp_;
    positionKept_ = rotationKept_ = false;
    for (Transform* c : children_)
        c->forgetWorld();
    noneKeptBelow_ = true;
}

// Stops at the first transform whose flag is already clear, because everything above that one is
// clear too. A flag left set above a kept value would make forgetWorld skip it and leave it stale.
void Transform::noteKept() const {
    for (const Transform* t = this; t && t->noneKeptBelow_; t = t->parent_)
        t->noneKeptBelow_ = false;
}

// Needs a parent, which position() checks first. With an unrotated parent at x = 1 and scale 2, a
// local x of 3 gives 1 + 2 * 3 = 7.
Vec3 Transform::keepPosition() const {
    worldPosition_ = parent_->transformPoint(localPosition_);
    positionKept_ = true;
    noteKept();
    return worldPosition_;
}

Quat Transform::keepRotation() const {
    worldRotation_ = parent_->rotation() * localRotation_;
    rotationKept_ = true;
    noteKept();
    return worldRotation_;
}

// Multiplies axis by axis and ignores the rotations in between, so it is only approximate under a
// rotated parent with uneven scale.
Vec3 Transform::lossyScale() const {
    return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(Vec3 p) {
    assign(localPosition_, parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
    assign(localRotation_, (parent_ ? parent_->rotation().inverse() * q : q).normalized());
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = localPosition_ + localRotation_ * scale(localScale_, local);
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes the outermost parent first, the reverse of transformPoint. An axis with zero scale cannot
// be undone and gives 0.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 r = localRotation_.inverse() * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

Vec3 Transform::transformVector(Vec3 local) const {
    Vec3 v = localRotation_ * scale(localScale_, local);
    return parent_ ? parent_->transformVector(v) : v;
}

Mat4 Transform::localToWorld() const {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

// A Self delta is turned but not scaled, so one unit is one world unit even under a scaled parent.
void Transform::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat r = Quat::euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        assign(localRotation_, (localRotation_ * r).normalized());
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat r = Quat::angleAxis(degrees, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 dir = worldTarget - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (dir.sqrLength() > 1e-12f) setRotation(Quat::lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    // A parent from this transform's own subtree would close a loop, and the walks up the parents
    // would never end.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    // The world pose has to be read before the parent changes, as it is derived from the old one.
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    moved();
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(p);
        setRotation(r);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        // Dividing by the parent's scale keeps the size: world scale 2 under a parent of scale 4
        // is stored as 0.5.
        setLocalScale({safeDiv(s.x, ps.x), safeDiv(s.y, ps.y), safeDiv(s.z, ps.z)});
    }
    object_->refreshActiveInHierarchy(parent_ ? parent_->object_->activeInHierarchy() : true);
}

// Takes the first child that matches at each level and never backtracks: with two children named
// "a", "a/b" looks only under the first. An empty path gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->object_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the index is the final place: in A, B, C, moving A to 1 gives
    // B, A, C.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

} // namespace gw
