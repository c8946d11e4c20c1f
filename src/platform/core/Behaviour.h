#pragma once
// A behaviour: a component the engine calls every frame. Game classes derive from it.
//
// Callbacks and when they run (the frame order lives in Engine.cpp):
//   awake       once, when the object is first active in a running scene (even if disabled)
//   onEnable    each time it becomes enabled and active; onDisable is the mirror
//   start       once, before its first update, only while enabled and active
//   update, lateUpdate, onGUI      every frame while enabled and active (after start)
//   onTriggerEnter/Stay/Exit       after each physics step, while enabled and active
//   onDestroy   at the end of the frame it was destroyed in (after onDisable), if it woke
//   onApplicationQuit              when the application quits, before anything ends
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace gw {

class Collider;

class Behaviour : public Component {
  public:
    Behaviour() { behaviour_ = true; }
    // The component as a behaviour, or null: a flag read, where a dynamic cast walks the class tree.
    static Behaviour* of(Component& c) { return c.behaviour_ ? static_cast<Behaviour*>(&c) : nullptr; }
    ~Behaviour() override;
    const char* typeName() const override { return "Behaviour"; }

    // Routines: the first step runs at once inside this call. Started on an inactive object, nothing
    // runs and an error line is written (as the routine could never be resumed).
    RoutineId startRoutine(Routine routine, std::string_view name = {});
    void stopAllRoutines();
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineId id);

    // Named calls: methods registered with exposeCall may be called by name, delayed or repeating (game
    // time; a repeating call keeps the grid of the time it was scheduled), and by sendMessage.
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float periodSeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke(); // all of this behaviour's
    bool isInvoking(std::string_view method) const;
    // Calls a registered method now; false when it is not registered.
    bool callByName(std::string_view method);
    bool hasCall(std::string_view method) const;

    bool started() const { return started_; }

    // For the frame loop; game code overrides these. A behaviour that leaves one of the three per-frame
    // calls alone is passed over by that call's walk once it has run the empty one here. So an override
    // of update, lateUpdate or onGUI never calls the one here: it would be passed over from then on.
    virtual void start() {}
    virtual void update() { passOver(kPassUpdate); }
    virtual void lateUpdate() { passOver(kPassLateUpdate); }
    virtual void onGUI() { passOver(kPassOnGUI); }
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onApplicationQuit() {}

  protected:
    template <class B> void exposeCall(std::string_view name, void (B::*method)()) {
        B* self = static_cast<B*>(this);
        calls_.push_back({std::string(name), [self, method] { (self->*method)(); }});
    }

  private:
    friend class Engine;
    friend class Object;
    static constexpr std::uint8_t kPassUpdate = 1, kPassLateUpdate = 2, kPassOnGUI = 4;
    void passOver(std::uint8_t call);
    // Index of the registered call, or calls_.size() when there is none.
    std::size_t findCall(std::string_view method) const;
    struct NamedCall {
        std::string name;
        std::function<void()> call;
    };
    std::vector<NamedCall> calls_;
    bool startPending_ = false;
    bool registered_ = false;
    // Ever started a routine or scheduled a named call: only then has its end anything to stop or cancel.
    bool scheduled_ = false;
    std::size_t updateSlot_ = 0; // index in the engine's behaviour list while registered
};

} // namespace gw
