#pragma once
// Position, rotation and scale of a scene object, relative to its parent, with ordered children.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/math/Matrix.h"

namespace gw {

class Object;

enum class Space { World, Self };

class Transform {
  public:
    explicit Transform(Object& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return *object_; }

    // Local values, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    // Writing the value already held (to the bit) is no change: nothing derived is worked out again.
    void setLocalPosition(Vec3 p) { assign(localPosition_, p); }
    void setLocalRotation(Quat q) { assign(localRotation_, q.normalized()); }
    void setLocalScale(Vec3 s) { assign(localScale_, s); }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { assign(localRotation_, Quat::euler(degrees)); }

    // World values. Position and rotation are kept once worked out, until this transform or one above
    // it changes; the kept values are the very ones a fresh walk up the parents would give.
    Vec3 position() const {
        if (!parent_) return localPosition_;
        return positionKept_ ? worldPosition_ : keepPosition();
    }
    Quat rotation() const {
        if (!parent_) return localRotation_;
        return rotationKept_ ? worldRotation_ : keepRotation();
    }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    void setPositionAndRotation(Vec3 p, Quat q) {
        setPosition(p);
        setRotation(q);
    }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void setForward(Vec3 direction) { setRotation(Quat::lookRotation(direction)); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Vec3 transformVector(Vec3 local) const; // rotation and scale, no translation
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

    // Hierarchy. Children stay in the order they were attached.
    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorld the world pose is kept, else the local values are.
    void setParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& child(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path "a/b/c"; null when missing.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Transform& root();
    bool isChildOf(const Transform& other) const;

    // Counts every change, in any engine of the process, to a transform's local values or parent and
    // to an object's layer. World poses (and what is derived from them) worked out at one count are
    // still right while the count stays: a cache checks it before walking its objects again.
    static std::uint64_t changeCount() { return changes_.load(std::memory_order_relaxed); }
    // This transform's own change stamp: it moves on with every change to its local values or parent,
    // to a parent's above it, and to its object's layer, that happened after its world rotation was
    // last read. A cache that reads rotation() when it works something out from the world pose and
    // keeps the stamp then is still right while the stamp stays.
    std::uint64_t worldStamp() const { return worldStamp_; }

  private:
    // A plain load and store, no locked add: a write is all a reader needs to see (main thread only).
    static void changed() {
        changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    static inline std::atomic<std::uint64_t> changes_{0};
    // This transform's world pose changed: counts the change and drops the kept poses below.
    void moved() {
        changed();
        ++worldStamp_;
        forgetWorld();
    }
    template <class T> void assign(T& field, const T& value) {
        if (sameBits(field, value)) return;
        field = value;
        moved();
    }
    template <class T> static bool sameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    void forgetWorld();
    void noteKept() const;
    // Work the world value out from the parent's and keep it.
    Vec3 keepPosition() const;
    Quat keepRotation() const;
    friend class Object;
    friend class Scene;
    friend class Engine;
    Object* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    // Kept world values (roots need none: theirs are the local ones). Nothing is kept anywhere below a
    // transform whose `noneKeptBelow_` is set, so forgetting stops there; keeping a value clears the
    // flag up the parents.
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable bool positionKept_ = false;
    mutable bool rotationKept_ = false;
    mutable bool noneKeptBelow_ = true;
    std::uint64_t worldStamp_ = 0;
};

} // namespace gw
