#pragma once
// The base of everything attached to a scene object. The engine calls the lifecycle hooks of every
// component: a collider, agent or audio source registers itself in onEnable and leaves in onDisable.
#include <string>

#include "platform/core/Handle.h"

namespace gw {

class Object;
class Transform;
class Engine;

class Component {
  public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    Transform& transform() const { return *transform_; }
    Engine& engine() const;
    HandleId handleId() const { return id_; }
    const std::string& name() const; // the object's name

    bool isEnabled() const { return enabled_; }
    // Enabling/disabling calls onEnable/onDisable when the object is active in the hierarchy.
    void setEnabled(bool enabled);
    // Enabled, object active in hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    // A short type name for logs and inspectors ("AI", "NavAgent").
    virtual const char* typeName() const { return "Component"; }

  protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

  private:
    friend class Object;
    friend class Engine;
    friend class Behaviour;
    // The flags come first, right after the vtable pointer: heap blocks are only 16-byte aligned, and
    // this way the per-frame test and the call it guards read one cache line per behaviour wherever the
    // block starts.
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false; // onEnable delivered and not yet matched by onDisable
    bool destroyed_ = false;
    bool started_ = false;   // a behaviour's first run happened
    bool runs_ = false;      // all three at once: started, enabled and not destroyed (the per-frame test)
    bool behaviour_ = false; // a Behaviour (set by its constructor)
    // The only writers of the three flags the per-frame test reads.
    void setEnabledCalled(bool called) {
        enabledCalled_ = called;
        runs_ = started_ && enabledCalled_ && !destroyed_;
    }
    void setDestroyed(bool destroyed) {
        destroyed_ = destroyed;
        runs_ = started_ && enabledCalled_ && !destroyed_;
    }
    void setStarted() {
        started_ = true;
        runs_ = enabledCalled_ && !destroyed_;
    }
    Object* object_ = nullptr;
    Transform* transform_ = nullptr; // the object's, kept so the most asked-for part needs no call
    HandleId id_;
};

} // namespace gw
