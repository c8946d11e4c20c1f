#pragma once
// A platform module's hooks into the frame. One instance per engine, created on first use through
// Engine::system<T>(). `dt` is game time (scaled); read Engine::time() for the rest.
namespace gw {

class Scene;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void frameStart() {}               // after clocks advance, before a scene switch
    virtual void fixedStep(float /*dt*/) {}    // each physics step; trigger callbacks come from here
    virtual void beforeUpdate(float /*dt*/) {} // after physics, before per-frame calls
    virtual void afterUpdate(float /*dt*/) {}  // after per-frame calls, named calls and routines
    virtual void afterLateUpdate(float /*dt*/) {}
    virtual void render() {}
    // A scene was built and is not yet running: its objects have not woken, so walk scene.objects().
    // Background work may start here; the switch waits until every system's progress reads 1.
    virtual void beginSceneLoad(Scene& /*staged*/) {}
    virtual float sceneLoadProgress() { return 1.0f; }
    virtual void sceneActivated(Scene& /*scene*/) {}
    virtual void sceneUnloaded(Scene& /*scene*/) {} // before the scene's objects end
};

} // namespace gw
