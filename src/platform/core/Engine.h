#pragma once
// The engine: scenes, objects, the frame loop, clocks, routines, named calls, systems and services.
// One engine is current at a time (Engine::current()).
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/AppServices.h"
#include "platform/core/Behaviour.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace gw {

class Engine {
  public:
    explicit Engine(std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool hasCurrent();

    // --- Scenes ---
    void setBuildList(std::vector<SceneDefinition> scenes);
    const std::vector<SceneDefinition>& buildList() const { return buildList_; }
    int sceneIndexOf(std::string_view name) const; // -1 when not in the build list
    // Loads at the start of the next frame (the current frame finishes first).
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    // Builds now; switches at the start of a later frame once every system is ready.
    const SceneLoadProgress& loadSceneInBackground(int buildIndex);
    const SceneLoadProgress& loadSceneInBackground(std::string_view name);
    const SceneLoadProgress& backgroundLoad() const { return background_; }
    // Headless runs must not depend on how fast worker threads are: with this on, a background load
    // switches at the start of the next frame, waiting there for the systems' work to finish.
    void setDeterministicLoads(bool on) { deterministicLoads_ = on; }
    // How long a load may block waiting for the systems' work (wall seconds); past it, one error line
    // and the scene switches as it is.
    void setLoadWaitLimit(double seconds) { loadWaitLimit_ = seconds; }
    // Loads at once, outside a frame (start-up and tests).
    void loadSceneNow(int buildIndex);
    Scene& activeScene();
    Scene& persistentScene() { return *persistent_; }
    // A scratch scene for tests and tools: running at once, no builder.
    Scene& startEmptyScene(std::string name = "Test");
    // Keeps a root object (and its children) across scene loads.
    void keepAcrossLoads(Object& object);

    // --- Objects ---
    Object& createObject(std::string name, Transform* parent = nullptr);
    // Marks for destruction at the end of the frame (or after `delay` game seconds).
    void destroy(Object& object, float delay = 0);
    void destroy(Component& component);
    Object* find(std::string_view name) const; // active objects only
    Object* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<Object*>& out) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        return firstOf([&](Object& o) -> T* {
            return includeInactive || o.activeInHierarchy() ? o.getComponent<T>() : nullptr;
        });
    }
    template <class T> void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        forEachObject([&](Object& o) {
            if (includeInactive || o.activeInHierarchy()) o.getComponents<T>(out);
        });
    }
    // Active scene then persistent scene, creation order (objects made on the way are visited too). A
    // template, so a scan by tag or type calls no function per object.
    template <class F> void forEachObject(F&& fn) const {
        for (const Scene* s : {active_.get(), persistent_.get()}) {
            if (!s) continue;
            for (std::size_t i = 0; i < s->objects_.size(); ++i)
                fn(*s->objects_[i]);
        }
    }
    // The first non-null answer of `fn` in forEachObject's order; the scan stops there.
    template <class F> auto firstOf(F&& fn) const -> decltype(fn(std::declval<Object&>())) {
        for (const Scene* s : {active_.get(), persistent_.get()}) {
            if (!s) continue;
            for (std::size_t i = 0; i < s->objects_.size(); ++i)
                if (auto* found = fn(*s->objects_[i])) return found;
        }
        return nullptr;
    }

    // --- Frame ---
    // Runs one frame of `realSeconds` of real time (the unscaled delta is capped).
    void step(float realSeconds);
    // `by` names who changed it, for the trace ("console", "GamePlaymanager", ...).
    void setTimeScale(float scale, std::string_view by = "game");
    const Time& time() const { return time_; }
    Time& mutableTime() { return time_; }
    // Calls onApplicationQuit on every behaviour (once).
    void quitApplication();

    // --- Services ---
    RoutineScheduler& routines() { return routines_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    AppServices& app() { return app_; }

    // Per-frame callers ask for systems often: each system type has a small number of its own in the
    // process, and the engine a table by that number in front of its map.
    template <class T> T& system() {
        const std::size_t slot = systemSlot<T>();
        if (slot < systemsBySlot_.size() && systemsBySlot_[slot])
            return static_cast<T&>(*systemsBySlot_[slot]);
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        systems_.emplace(std::type_index(typeid(T)), std::move(owned));
        systemOrder_.push_back(&ref);
        if (systemsBySlot_.size() <= slot) systemsBySlot_.resize(slot + 1, nullptr);
        systemsBySlot_[slot] = &ref;
        return ref;
    }
    template <class T> T* findSystem() const {
        const std::size_t slot = systemSlot<T>();
        return slot < systemsBySlot_.size() ? static_cast<T*>(systemsBySlot_[slot]) : nullptr;
    }

    // Runs fn, catching the engine's errors (a missing reference ends only this callback).
    template <class F> void guarded(const Component* where, const char* callback, F&& fn) {
        ++callbackDepth_;
        try {
            fn();
        } catch (const std::exception& e) {
            reportCallbackError(where, callback, e);
        }
        --callbackDepth_;
    }
    static void reportCallbackError(const Component* where, const char* callback, const std::exception& e);

    // Counters for inspectors and tests.
    std::size_t behaviourCount() const { return behaviours_.size(); }
    std::size_t pendingCallCount() const { return calls_.size(); }

  private:
    friend class Object;
    friend class Component;
    friend class Behaviour;
    friend class Scene;

    struct ScheduledCall {
        Handle<Behaviour> owner;
        std::size_t callIndex = 0; // into the owner's registered calls: no name copied per call
        double due = 0;
        double period = 0; // 0: once
        bool cancelled = false;
        bool warnedBehind = false; // its per-frame cap was hit and said so
    };

    // The per-frame test reads one flag of the behaviour, beside its vtable pointer: started, and onEnable
    // delivered and not yet matched by onDisable (enabled, awake and on an active object), and not
    // destroyed.
    static bool runsThisFrame(const Behaviour* b) { return b && b->runs_; }
    // Calls every behaviour that runs this frame and has its own `pass` call (see Behaviour::update), in
    // list order; the callback depth is raised once for the whole walk. The walk goes down the pass's list
    // of callers, so the behaviours it passes over cost it nothing; behaviours that join during the walk
    // wait for the next.
    template <class F> void forEachRunning(const char* callback, std::uint8_t pass, F&& call) {
        std::vector<std::uint32_t>& callers = callers_[static_cast<std::size_t>(std::countr_zero(pass))];
        if (staleCallers_ & pass) dropPassedOver(callers, pass);
        ++callbackDepth_;
        const std::size_t n = callers.size();
        for (std::size_t k = 0; k < n; ++k) {
            Behaviour* b = behaviours_[callers[k]];
            if (!runsThisFrame(b)) continue;
            try {
                call(b);
            } catch (const std::exception& e) {
                reportCallbackError(b, callback, e);
            }
        }
        --callbackDepth_;
    }
    // Its entry goes null at once (a walk in progress keeps its indices); the frame's end closes the gaps.
    void forgetBehaviour(Behaviour& b) {
        if (b.updateSlot_ >= behaviours_.size() || behaviours_[b.updateSlot_] != &b) return;
        behaviours_[b.updateSlot_] = nullptr;
        behaviourListHasGaps_ = true;
    }
    // Calls a per-frame hook of every system that has its own (see EngineSystem), in the systems' order.
    template <class F> void eachSystem(std::uint8_t hook, F&& call) {
        for (EngineSystem* s : systemOrder_)
            if (!(s->emptyHooks_ & hook)) call(*s);
    }
    void activateTree(Object& o);   // wake + enable for a subtree that just became active
    void deactivateTree(Object& o); // disable + stop routines for a subtree that went inactive
    void wakeAndEnable(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void startScene(Scene& scene);
    void switchTo(std::unique_ptr<Scene> next);
    void endScene(std::unique_ptr<Scene> scene);
    void endObject(Object& o);
    void runFirstRuns();
    void runFixedSteps();
    void runDueCalls();
    void destroyPending();
    std::unique_ptr<Scene> buildScene(int index);
    float systemsProgress();
    // Blocks until every system is ready for the staged scene `index`: false (with an error line) when
    // the load wait limit passed first.
    bool waitForSystems(int index);

    static Engine* current_;
    std::vector<SceneDefinition> buildList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> staged_;
    std::optional<int> pendingLoad_;
    SceneLoadProgress background_;
    Time time_;
    RoutineScheduler routines_;
    Input input_;
    Random random_;
    AppServices app_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemsBySlot_; // by systemSlot<T>(); null for a type this engine lacks
    static inline std::atomic<std::size_t> nextSystemSlot_{0};
    template <class T> static std::size_t systemSlot() {
        static const std::size_t slot = nextSystemSlot_++;
        return slot;
    }
    std::vector<EngineSystem*> systemOrder_;
    std::vector<Behaviour*> behaviours_; // registered on first enable, scene order; null once gone
    std::vector<std::uint8_t> passOver_; // per behaviour: the per-frame calls it leaves to the empty base
    // Per per-frame call (update, lateUpdate, onGUI): the indices into behaviours_ of those not passed over
    // by it, rising; behaviours passed over since the call's last walk are dropped at its next.
    std::array<std::vector<std::uint32_t>, 3> callers_;
    std::uint8_t staleCallers_ = 0; // the calls whose list still holds behaviours passed over
    void dropPassedOver(std::vector<std::uint32_t>& callers, std::uint8_t pass);
    std::vector<Behaviour*> firstRuns_;
    std::vector<ScheduledCall> calls_;
    std::vector<Object*> destroyQueue_;
    std::vector<std::pair<Handle<Object>, double>> delayedDestroys_;
    std::vector<Component*> componentDestroyQueue_;
    bool inFrame_ = false;
    bool deterministicLoads_ = false;
    double loadWaitLimit_ = 120;
    bool behaviourListHasGaps_ = false;
    int callbackDepth_ = 0; // destruction waits for the frame end while any callback runs
    bool quitDone_ = false;
    float smoothDelta_ = 0;
    double loadStartedAt_ = 0;
};

// Shorthand for game code: the current engine's pieces.
inline const Time& gameTime() { return Engine::current().time(); }
inline Input& input() { return Engine::current().input(); }
inline Random& random() { return Engine::current().random(); }

} // namespace gw
