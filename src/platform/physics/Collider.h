#pragma once
// Colliders: the shapes a scene object puts into the physics world. The layer is the object's layer;
// position, rotation and lossy scale come from the object's transform, offset by `center` (local).
//
// Lifecycle: a collider joins the world when first enabled (or first named in ignoreCollision) and leaves
// it when destroyed; while disabled or inactive it is out of every query and its trigger pairs end with
// an Exit delivered at once to both objects. Non-static colliders follow their transform before every
// physics step and query. Static ones (scene geometry) are placed once, at the first step or query after
// they join; call syncTransform() after moving one on purpose.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

class PhysicsSystem;

// How navigation treats a static collider's surfaces.
enum class NavArea {
    None,     ///< ignored by navigation
    Walkable, ///< its upward faces can be walked on
    Obstacle, ///< solid: blocks agents and is not walkable on top
};

// A world-space triangle for the navigation build; cross(b - a, c - a) points out of the solid.
struct NavTriangle {
    Vec3 a, b, c;
    NavArea area;
};

class Collider : public Component {
  public:
    ~Collider() override;
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool isTrigger);
    // A trigger reports only colliders on these layers (a bit per layer; all by default). Two triggers
    // report each other only when each is on the other's layers.
    std::uint32_t triggerLayers() const { return triggerLayers_; }
    void setTriggerLayers(std::uint32_t layers);
    bool isStatic() const { return isStatic_; }
    void setStatic(bool isStatic);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);
    NavArea navArea() const { return navArea_; }
    void setNavArea(NavArea area) { navArea_ = area; }

    // Re-reads the transform and layer now (static colliders only follow them when asked).
    void syncTransform();
    // The world-space triangles of the shape with its nav area (spheres and capsules by their bounding
    // box), from the current transform; works before the collider joins the world.
    void appendNavTriangles(std::vector<NavTriangle>& out) const;
    // Everything appendNavTriangles works from, as bits: the shape, the centre, the nav area and the local
    // position, rotation and scale of the transform and of each one above it. Colliders whose sources are
    // equal give the same triangles, so comparing sources is a cheap way to tell a scene's geometry
    // unchanged.
    void appendNavSource(std::vector<std::uint32_t>& out) const;

    PhysicsBodyId bodyId() const { return body_; }
    const char* typeName() const override { return "Collider"; }

  protected:
    // The shape in the object's local frame, before scale and without the centre offset.
    virtual PhysicsShape localShape() const = 0;
    // Subclasses call this when their size changes.
    void shapeChanged();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr; // set while the collider has a body
    PhysicsBodyId body_;
    Vec3 center_;
    NavArea navArea_ = NavArea::None;
    bool isTrigger_ = false;
    std::uint32_t triggerLayers_ = kAllLayers;
    bool isStatic_ = false;
    bool needsPlacing_ = false; // a static collider not yet placed from its transform
    // The pose last handed to the world, to skip unchanged bodies.
    Vec3 syncedPosition_;
    Quat syncedRotation_;
    Vec3 syncedScale_{1, 1, 1};
    int syncedLayer_ = 0;
    std::uint64_t syncedStamp_ = 0; // the transform's world stamp when the pose above was read
};

class BoxCollider : public Collider {
  public:
    explicit BoxCollider(Vec3 size = Vec3::one()) : size_(size) {}
    Vec3 size() const { return size_; } ///< full edge lengths
    void setSize(Vec3 size);
    const char* typeName() const override { return "BoxCollider"; }

  protected:
    PhysicsShape localShape() const override { return PhysicsShape::box(size_ * 0.5f); }

  private:
    Vec3 size_;
};

class SphereCollider : public Collider {
  public:
    explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}
    float radius() const { return radius_; }
    void setRadius(float radius);
    const char* typeName() const override { return "SphereCollider"; }

  protected:
    PhysicsShape localShape() const override { return PhysicsShape::sphere(radius_); }

  private:
    float radius_;
};

// Along the object's local Y; `height` includes both caps.
class CapsuleCollider : public Collider {
  public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f) : radius_(radius), height_(height) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    void setRadius(float radius);
    void setHeight(float height);
    const char* typeName() const override { return "CapsuleCollider"; }

  protected:
    PhysicsShape localShape() const override { return PhysicsShape::capsule(radius_, height_); }

  private:
    float radius_;
    float height_;
};

// A triangle list in the object's local frame (three indices per triangle); meant for static geometry.
class MeshCollider : public Collider {
  public:
    MeshCollider(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices)
        : vertices_(std::move(vertices)), indices_(std::move(indices)) {}
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    void setTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    const char* typeName() const override { return "MeshCollider"; }

  protected:
    PhysicsShape localShape() const override { return PhysicsShape::mesh(vertices_, indices_); }

  private:
    std::vector<Vec3> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace gw
