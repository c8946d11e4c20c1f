#pragma once
// The engine's physics: owns the collision world, keeps colliders in step with their transforms, runs
// the trigger pass each physics step and delivers enter/stay/exit to the behaviours of both objects.
// Game code reaches it through gw::Physics; the navigation build reads the static geometry here.
#include <cstdint>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

class PhysicsSystem : public EngineSystem {
  public:
    // Room for the bodies a busy street gathers, so that overlap queries made every frame (a traffic
    // car's lookout) do not allocate as a crowd forms.
    PhysicsSystem() { overlapScratch_.reserve(kOverlapRoom); }
    PhysicsWorld& world() { return world_; }

    // Brings every non-static collider (and static ones not yet placed) to its transform. The walk over
    // the non-static ones is skipped while no transform or layer has changed since the last one.
    void syncTransforms();

    // The static colliders of `scene` (running or staged) with a nav area, as world-space triangles.
    // Only enabled colliders of objects active in the hierarchy count. `out` is appended to.
    static void collectNavGeometry(const Scene& scene, std::vector<NavTriangle>& out);

    void fixedStep(float dt) override;
    void sceneUnloaded(Scene& scene) override;
    void sceneActivated(Scene& scene) override;
    void frameStart() override;

  private:
    friend class Collider;
    friend class Physics;
    // Creates the collider's body if it has none; enabled to match the collider.
    PhysicsBodyId ensureBody(Collider& collider);
    void colliderEnabled(Collider& collider);
    void colliderDisabled(Collider& collider);
    void colliderDestroyed(Collider& collider);
    void flagsChanged(Collider& collider);
    void shapeChanged(Collider& collider);
    void place(Collider& collider);
    void deliver(const std::vector<TriggerEvent>& events);

    PhysicsWorld world_;
    std::vector<Collider*> moving_;    // non-static colliders with a body
    std::vector<Collider*> placing_;   // static colliders waiting for their first placement
    std::uint64_t movingSyncedAt_ = 0; // Transform::changeCount() of the last walk over moving_
    bool movingSynced_ = false;        // cleared when moving_ gains a collider that may not be placed
    std::vector<TriggerEvent> events_;
    static constexpr std::size_t kOverlapRoom = 64;
    std::vector<PhysicsBodyId> overlapScratch_;
    Scene* unloading_ = nullptr; // pairs ending with this scene are dropped, not delivered
};

} // namespace gw
