#pragma once
// A platform module's hooks into the frame. One instance per engine, created on first use through
// Engine::system<T>(). `dt` is game time (scaled); read Engine::time() for the rest.
#include <cstdint>

namespace gw {

class Scene;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // The per-frame hooks. The empty ones here mark themselves when they first run, and the engine passes
    // over a system's empty hook from then on; so an override never calls the one it overrides.
    // After clocks advance, before a scene switch.
    virtual void frameStart() { leaves(kFrameStart); }
    // Each physics step; trigger callbacks come from here.
    virtual void fixedStep(float /*dt*/) { leaves(kFixedStep); }
    // After physics, before per-frame calls.
    virtual void beforeUpdate(float /*dt*/) { leaves(kBeforeUpdate); }
    // After per-frame calls, named calls and routines.
    virtual void afterUpdate(float /*dt*/) { leaves(kAfterUpdate); }
    virtual void afterLateUpdate(float /*dt*/) { leaves(kAfterLateUpdate); }
    virtual void render() { leaves(kRender); }
    // A scene was built and is not yet running: its objects have not woken, so walk scene.objects().
    // Background work may start here; the switch waits until every system's progress reads 1.
    virtual void beginSceneLoad(Scene& /*staged*/) {}
    virtual float sceneLoadProgress() { return 1.0f; }
    virtual void sceneActivated(Scene& /*scene*/) {}
    virtual void sceneUnloaded(Scene& /*scene*/) {} // before the scene's objects end

  private:
    friend class Engine;
    enum : std::uint8_t {
        kFrameStart = 1,
        kFixedStep = 2,
        kBeforeUpdate = 4,
        kAfterUpdate = 8,
        kAfterLateUpdate = 16,
        kRender = 32,
    };
    void leaves(std::uint8_t hook) { emptyHooks_ |= hook; }
    std::uint8_t emptyHooks_ = 0; // the per-frame hooks this system leaves to the empty ones above
};

} // namespace gw
