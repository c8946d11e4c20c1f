/*
 * Runs the game's frame and decides when scenes, objects and components come to life and go.
 * Scenes own their objects and objects their components, while the engine's queues hold plain
 * pointers or handles, so freed objects must leave the pointer queues first. A load from the build
 * list builds a scene that is not yet running, waits for the systems, ends the old scene and wakes
 * the new one. Enabling a behaviour enters it in the update lists and queues its first run.
 * Destroying during a frame or callback only marks and queues.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace gw {

// One frame, in this order (Engine::step):
//   1. clocks advance (unscaled delta capped), systems' frameStart
//   2. a pending or finished background scene load switches scenes
//   3. pending first runs (start)
//   4. physics steps: fixed 0.02 s of game time each; trigger callbacks after each step
//   5. systems' beforeUpdate (navigation), then per-frame calls (update)
//   6. due named calls
//   7. routines resumed
//   8. systems' afterUpdate (animation, tweens), late per-frame calls, systems' afterLateUpdate (audio)
//   9. rendering (systems' render, with the per-camera "about to draw" callback)
//  10. GUI passes (onGUI)
//  11. destruction of everything destroyed this frame; input edges cleared
// Structural changes made by callbacks never corrupt a walk: lists are walked by index up to the size they
// had when the walk began, removals only null entries, and the nulls are compacted at frame end.

Engine* Engine::current_ = nullptr;

namespace {
constexpr int kMaxPhysicsStepsPerFrame = 8;

constexpr int kMaxRepeatsPerCallPerFrame = 16;
// Rounds of destruction one frame end goes through (a destroying callback may destroy more).
constexpr int kMaxDestroyRounds = 64;

// `root` and everything below it, parents before their children.
std::vector<Object*> objectAndDescendants(Object& root) {
    // A node is listed when popped and only then pushes its children; walked backwards the list
    // has children first, as destroyPending needs. Siblings come last first: children A, B give
    // root, B, A.
    std::vector<Object*> tree;
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        for (Transform* c : o->transform().children())
            stack.push_back(&c->object());
    }
    return tree;
}
} // namespace

Engine::Engine(std::uint64_t seed) : random_(seed) {
    current_ = this;
    Trace::setClock(0, 0, 0); // a new engine's events start at frame 0
    // The kept scene runs from the start and is not touched by switchTo; its index -1 marks a
    // scene outside the build list.
    persistent_ = std::make_unique<Scene>(*this, -1, "KeptAcrossLoads");
    persistent_->running_ = true;
}

Engine::~Engine() {
    if (staged_) staged_.reset();
    if (active_) endScene(std::move(active_));
    endScene(std::move(persistent_));
    // Systems end after every component has left them, newest first.
    for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) {
        for (auto& [type, owned] : systems_)
            if (owned.get() == *it) {
                // The slot is emptied before the system dies, so that reading it during the
                // destructor gives null and not a dying system.
                std::replace(systemsBySlot_.begin(), systemsBySlot_.end(), owned.get(),
                             static_cast<EngineSystem*>(nullptr));
                owned.reset();
            }
    }
    systems_.clear();
    // A newer engine may have made itself current meanwhile, and must stay so.
    if (current_ == this) current_ = nullptr;
}

Engine& Engine::current() {
    if (!current_) throwMissingReference("Engine");
    return *current_;
}

bool Engine::hasCurrent() { return current_ != nullptr; }

void Engine::reportCallbackError(const Component* where, const char* callback, const std::exception& e) {
    std::string at = where && where->object_
                         ? where->object_->name() + "." + where->typeName() + "." + callback
                         : std::string(callback);
    Log::error(std::string(e.what()) + " (in " + at + ")");
}

// ---------------------------------------------------------------- scenes

void Engine::setBuildList(std::vector<SceneDefinition> scenes) { buildList_ = std::move(scenes); }

int Engine::sceneIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    // Only noted here; step makes the switch, so callbacks of the present scene can finish. A
    // second request before then replaces the first.
    pendingLoad_ = buildIndex;
}

void Engine::loadScene(std::string_view name) {
    int index = sceneIndexOf(name);
    if (index < 0) {
        Log::error("scene '" + std::string(name) + "' is not in the build list");
        return;
    }
    loadScene(index);
}

// The new scene is not running yet; startScene wakes its objects after the switch. The caller must
// have checked the index, as the list is read without a test. When a build function throws,
// whatever it had made is kept. Systems are told last, when the contents are there to look at.
std::unique_ptr<Scene> Engine::buildScene(int index) {
    loadStartedAt_ = time_.realtimeSinceStartup;
    auto scene = std::make_unique<Scene>(*this, index, buildList_[static_cast<std::size_t>(index)].name);
    if (Trace::on()) Trace::event("scene load started", {{"index", index}, {"name", scene->name()}});
    if (auto& build = buildList_[static_cast<std::size_t>(index)].build) {
        try {
            build(*scene);
        } catch (const std::exception& e) {
            Log::error("building scene '" + scene->name() + "' failed: " + e.what());
        }
    }
    for (EngineSystem* s : systemOrder_)
        s->beginSceneLoad(*scene);
    return scene;
}

float Engine::systemsProgress() {
    // The slowest system decides: 1.0 and 0.4 give 0.4. With no systems the result is 1, so
    // nothing waits.
    float least = 1.0f;
    for (EngineSystem* s : systemOrder_)
        least = std::min(least, s->sceneLoadProgress());
    return least;
}

bool Engine::waitForSystems(int index) {
    // Wall time, because the engine's own clocks stand still while this blocks inside a frame.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(loadWaitLimit_);
    while (systemsProgress() < 1.0f) {
        if (std::chrono::steady_clock::now() - start > limit) {
            Log::error("scene " + std::to_string(index) + " still loading after " +
                       std::to_string(static_cast<int>(loadWaitLimit_)) + " s (progress " +
                       std::to_string(systemsProgress()) + "); switching to it as it is");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const SceneLoadProgress& Engine::loadSceneInBackground(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return background_;
    }
    // The build function runs right here; only the systems' loading goes on in the background,
    // polled by step. Assigning also frees a scene staged earlier. The caller can keep the
    // returned reference to watch progress, as step updates background_.
    staged_ = buildScene(buildIndex);
    background_ = {buildIndex, 0.0f, false};
    return background_;
}

const SceneLoadProgress& Engine::loadSceneInBackground(std::string_view name) {
    int index = sceneIndexOf(name);
    if (index < 0) {
        Log::error("scene '" + std::string(name) + "' is not in the build list");
        return background_;
    }
    return loadSceneInBackground(index);
}

void Engine::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    auto scene = buildScene(buildIndex);
    waitForSystems(buildIndex);
    // Unlike loadScene this ends the old scene before returning, so pointers into it are dead
    // afterwards.
    switchTo(std::move(scene));
}

Scene& Engine::startEmptyScene(std::string name) {
    auto scene = std::make_unique<Scene>(*this, -1, std::move(name));
    switchTo(std::move(scene));
    return *active_;
}

Scene& Engine::activeScene() {
    if (!active_) startEmptyScene("Empty");
    return *active_;
}

void Engine::switchTo(std::unique_ptr<Scene> next) {
    // The old scene's onDisable and onDestroy calls are over before startScene wakes the new one.
    if (active_) endScene(std::move(active_));
    active_ = std::move(next);
    startScene(*active_);
    if (Trace::on() && active_->buildIndex() >= 0)
        Trace::event("scene load finished", {{"index", active_->buildIndex()},
                                             {"name", active_->name()},
                                             {"seconds", time_.realtimeSinceStartup - loadStartedAt_}});
}

void Engine::startScene(Scene& scene) {
    // Set before any callback: setEnabled tells the engine nothing while the scene isn't running,
    // so an awake that switches a component on or off would otherwise change only the flag.
    scene.running_ = true;
    time_.timeSinceLevelLoad = 0;
    for (EngineSystem* s : systemOrder_)
        s->sceneActivated(scene);
    std::vector<Object*> roots;
    scene.roots(roots);
    for (Object* o : roots)
        if (!o->isDestroyed()) activateTree(*o);
}

void Engine::endScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    // Systems are told while the scene's objects are all still there; then the callbacks run, the
    // queues lose their pointers, and only then is the memory freed. Another order would leave a
    // system or queue with dead pointers.
    for (EngineSystem* s : systemOrder_)
        s->sceneUnloaded(*scene);
    if (scene->running_) {
        for (auto& o : scene->objects_)
            endObject(*o);
    }
    // Pending destruction and calls that point into this scene go with it.
    auto inScene = [&](Object* o) { return &o->scene() == scene.get(); };
    // Delayed destructions and named calls hold handles, so those of freed objects are dropped
    // when their turn comes.
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(), inScene),
                        destroyQueue_.end());
    componentDestroyQueue_.erase(std::remove_if(componentDestroyQueue_.begin(), componentDestroyQueue_.end(),
                                                [&](Component* c) { return inScene(c->object_); }),
                                 componentDestroyQueue_.end());
    scene.reset();
}

void Engine::keepAcrossLoads(Object& object) {
    // The whole tree moves from its root, so that parent and children stay in one scene.
    Object& root = object.transform().root().object();
    Scene* from = root.scene_;
    if (from == persistent_.get()) return;
    const std::vector<Object*> tree = objectAndDescendants(root);
    for (Object* o : tree) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(),
                               [&](const std::unique_ptr<Object>& p) { return p.get() == o; });
        if (it == from->objects_.end()) continue;
        // Only ownership moves; the object's address stays, so pointers to it remain valid. The
        // emptied entry must go before anything walks the list.
        persistent_->objects_.push_back(std::move(*it));
        from->objects_.erase(it);
        o->scene_ = persistent_.get();
    }
    // Kept while the scene was still being built: it wakes now, as the kept scene is running.
    if (!from->running_ && root.activeInHierarchy()) activateTree(root);
}

// ---------------------------------------------------------------- objects and components

Object& Engine::createObject(std::string name, Transform* parent) {
    // A child joins its parent's scene. Without a parent the object goes to the active scene, even
    // while another is being built, so a build function has to create its roots through the scene
    // it is given.
    Scene& scene = parent ? parent->object().scene() : activeScene();
    return scene.createObject(std::move(name), parent);
}

void Engine::activateTree(Object& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        // An earlier component's callback may have switched off or destroyed the object; then its
        // remaining components and its children stay as they are.
        if (o.isDestroyed() || !o.activeInHierarchy()) return;
        wakeAndEnable(*o.components_[i]);
    }
    std::vector<Transform*> children = o.transform().children();
    for (Transform* c : children)
        if (c->object().activeInHierarchy() && !c->object().isDestroyed()) activateTree(c->object());
}

void Engine::wakeAndEnable(Component& c) {
    if (c.destroyed_ || c.object_->isDestroyed()) return;
    // awake comes once, even for a component that is switched off. The flag is set first, so an
    // awake that calls setEnabled doesn't run itself again.
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(&c, "awake", [&] { c.awake(); });
    }
    // Asked afresh because awake may have disabled, destroyed or already enabled the component.
    if (c.enabled_ && !c.enabledCalled_ && c.object_->activeInHierarchy() && !c.destroyed_ &&
        !c.object_->isDestroyed())
        enable(c);
}

void Engine::enable(Component& c) {
    c.setEnabledCalled(true);
    if (auto* b = Behaviour::of(c)) {
        // A behaviour is entered once and keeps its slot while disabled; its runs_ flag is false
        // then. The new index equals the old size, and it joins the list of each pass because a
        // zero in passOver_ leaves none out.
        if (!b->registered_) {
            b->registered_ = true;
            b->updateSlot_ = behaviours_.size();
            for (auto& callers : callers_)
                callers.push_back(static_cast<std::uint32_t>(behaviours_.size()));
            behaviours_.push_back(b);
            passOver_.push_back(0);
        }
        // startPending_ keeps it from being queued twice when it is switched off and on before its
        // first run.
        if (!b->started_ && !b->startPending_) {
            b->startPending_ = true;
            firstRuns_.push_back(b);
        }
    }
    guarded(&c, "onEnable", [&] { c.onEnable(); });
}

void Engine::disable(Component& c) {
    // Pairs the hooks: no onDisable without an onEnable before it. Clearing the flag first also
    // stops an onDisable that disables again.
    if (!c.enabledCalled_) return;
    c.setEnabledCalled(false);
    guarded(&c, "onDisable", [&] { c.onDisable(); });
}

void Engine::destroy(Object& object, float delay) {
    if (object.isDestroyed()) return;
    // Due in game time: a delay of 2 asked at time 10 falls due at 12, and doesn't run down while
    // the time scale is 0.
    if (delay > 0) {
        delayedDestroys_.push_back({Handle<Object>(object), time_.time + delay});
        return;
    }
    // The whole tree counts as destroyed at once, but only its top is queued, as destroyPending
    // gathers the rest. The early return above keeps an object from being queued twice.
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        for (Transform* c : o->transform().children())
            stack.push_back(&c->object());
    }
    destroyQueue_.push_back(&object);
    // Between frames, with no callback running, the object is freed here, so the caller's
    // reference is dead on return.
    if (!inFrame_ && callbackDepth_ == 0) destroyPending();
}

void Engine::destroy(Component& component) {
    if (component.destroyed_) return;
    component.setDestroyed(true);
    componentDestroyQueue_.push_back(&component);
    if (!inFrame_ && callbackDepth_ == 0) destroyPending();
}

// Runs the last callbacks of an object but frees nothing. onDisable comes first, if still owed,
// then routines and named calls stop, then onDestroy follows; a component that never woke gets no
// onDestroy.
void Engine::endObject(Object& o) {
    bool running = o.scene().isRunning();
    for (auto& owned : o.components_) {
        Component& c = *owned;
        if (running) disable(c);
        if (auto* b = Behaviour::of(c); b && b->scheduled_) {
            routines_.stopAll(b);
            b->cancelInvoke();
        }
        if (running && c.awoken_) guarded(&c, "onDestroy", [&] { c.onDestroy(); });
        c.setDestroyed(true);
    }
    o.destroyed_ = true;
}

void Engine::destroyPending() {
    double now = time_.time;
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        auto& [handle, due] = delayedDestroys_[i];
        // Gone already. The index stays put after an erase, since the next entry slides into its
        // place.
        if (!handle) {
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else if (due <= now) {
            Object& o = *handle;
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            destroy(o);
        } else {
            ++i;
        }
    }
    // A destroying callback may destroy more; go round until nothing is left, with a cap.
    int round = 0;
    for (; round < kMaxDestroyRounds && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++round) {
        // The queues are swapped out first: what callbacks destroy meanwhile lands in the emptied
        // queues and waits for the next round. Components go before objects, because freeing an
        // object frees its components and would leave dead pointers in this list.
        std::vector<Component*> components;
        components.swap(componentDestroyQueue_);
        for (Component* c : components) {
            Object& o = *c->object_;
            bool running = o.scene().isRunning();
            c->setDestroyed(false); // let the callbacks run, then mark for good
            if (running) disable(*c);
            if (auto* b = Behaviour::of(*c); b && b->scheduled_) {
                routines_.stopAll(b);
                b->cancelInvoke();
            }
            if (running && c->awoken_) guarded(c, "onDestroy", [&] { c->onDestroy(); });
            c->setDestroyed(true);
            auto& list = o.components_;
            list.erase(std::find_if(list.begin(), list.end(),
                                    [&](const std::unique_ptr<Component>& p) { return p.get() == c; }));
        }
        std::vector<Object*> roots;
        roots.swap(destroyQueue_);
        for (Object* root : roots) {
            const std::vector<Object*> tree = objectAndDescendants(*root);
            // Callbacks for the whole tree run before any of it is freed, so an onDestroy can
            // still reach parents and children.
            for (Object* o : tree)
                endObject(*o);
            root->transform().setParent(nullptr, true);
            Scene& scene = root->scene();
            // Children before parents, so every transform still has its parent while it goes.
            for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
                Object* o = *it;
                for (Transform* c : o->transform().children_)
                    c->parent_ = nullptr;
                Transform::changed();
                o->transform().children_.clear();
                if (Transform* p = o->transform().parent_) {
                    auto& s = p->children_;
                    s.erase(std::remove(s.begin(), s.end(), &o->transform()), s.end());
                    o->transform().parent_ = nullptr;
                }
                auto& objects = scene.objects_;
                auto found = std::find_if(objects.begin(), objects.end(),
                                          [&](const std::unique_ptr<Object>& p) { return p.get() == o; });
                if (found != objects.end()) objects.erase(found);
            }
        }
    }
    if (round == kMaxDestroyRounds && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()))
        Log::warning(
            "destruction went " + std::to_string(kMaxDestroyRounds) +
            " rounds deep in one frame (onDestroy destroying more); the rest go at the next frame end");
    if (behaviourListHasGaps_) {
        behaviourListHasGaps_ = false;
        // Closes the gaps: A, null, C becomes A, C and C's slot goes from 2 to 1. passOver_ has to
        // move in step, and the index lists are rebuilt because their numbers no longer fit.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < behaviours_.size(); ++i) {
            if (!behaviours_[i]) continue;
            behaviours_[kept] = behaviours_[i];
            passOver_[kept] = passOver_[i];
            behaviours_[kept]->updateSlot_ = kept;
            ++kept;
        }
        behaviours_.resize(kept);
        passOver_.resize(kept);
        for (std::size_t p = 0; p < callers_.size(); ++p) {
            callers_[p].clear();
            // Bit p stands for pass p: a value of 2 keeps a behaviour out of list 1 only.
            for (std::size_t i = 0; i < kept; ++i)
                if (!(passOver_[i] & (1u << p))) callers_[p].push_back(static_cast<std::uint32_t>(i));
        }
        staleCallers_ = 0;
    }
}

void Engine::dropPassedOver(std::vector<std::uint32_t>& callers, std::uint8_t pass) {
    // pass is a bit, not an index: in binary, stale bits 101 with pass 100 leave 001, so the other
    // lists still count as stale.
    std::erase_if(callers, [&](std::uint32_t i) { return (passOver_[i] & pass) != 0; });
    staleCallers_ &= static_cast<std::uint8_t>(~pass);
}

Object* Engine::find(std::string_view name) const {
    if (active_)
        if (Object* o = active_->find(name)) return o;
    return persistent_->find(name);
}

Object* Engine::findWithTag(std::string_view tag) const {
    return firstOf([&](Object& o) {
        return o.activeInHierarchy() && !o.isDestroyed() && o.compareTag(tag) ? &o : nullptr;
    });
}

void Engine::findAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
    forEachObject([&](Object& o) {
        if (o.activeInHierarchy() && !o.isDestroyed() && o.compareTag(tag)) out.push_back(&o);
    });
}

// ---------------------------------------------------------------- the frame

void Engine::setTimeScale(float scale, std::string_view by) {
    // Written as a negation so NaN is refused too.
    if (!(scale >= 0)) {
        Log::error("time scale must be 0 or more; kept " + std::to_string(time_.timeScale));
        return;
    }
    if (Trace::on() && scale != time_.timeScale)
        Trace::event("time scale changed", {{"from", time_.timeScale}, {"to", scale}, {"by", by}});
    time_.timeScale = scale;
}

void Engine::runFirstRuns() {
    // Taken once, so behaviours queued by a start wait until the next frame; the erase below
    // removes just these.
    std::size_t n = firstRuns_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = firstRuns_[i];
        if (!b) continue;
        firstRuns_[i] = nullptr;
        b->startPending_ = false;
        if (b->started_ || !b->isActiveAndEnabled()) continue; // gets its first run when enabled again
        // Sets runs_ as well, so its first update can follow in this same frame.
        b->setStarted();
        guarded(b, "start", [&] { b->start(); });
    }
    firstRuns_.erase(firstRuns_.begin(), firstRuns_.begin() + static_cast<long>(n));
}

void Engine::runFixedSteps() {
    int steps = 0;
    const double dt = time_.fixedDeltaTime;
    // The tiny allowance absorbs rounding in the sums. With time at 0.05 and a step of 0.02, two
    // steps run and 0.01 is left for a later frame.
    while (time_.fixedTime + dt <= time_.time + 1e-9) {
        if (++steps > kMaxPhysicsStepsPerFrame) {
            time_.fixedTime = time_.time; // drop the backlog rather than spiral
            break;
        }
        time_.fixedTime += dt;
        eachSystem(EngineSystem::kFixedStep, [&](EngineSystem& s) { s.fixedStep(static_cast<float>(dt)); });
    }
}

void Engine::runDueCalls() {
    const double now = time_.time;
    // Calls scheduled by these callbacks lie beyond n and wait for the next frame.
    std::size_t n = calls_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (calls_[i].cancelled || calls_[i].due > now) continue;
        Behaviour* owner = calls_[i].owner.get();
        if (!owner || owner->isDestroyed()) {
            calls_[i].cancelled = true;
            continue;
        }
        for (int repeat = 0; repeat < kMaxRepeatsPerCallPerFrame; ++repeat) {
            ScheduledCall& call = calls_[i]; // the call may schedule more, moving the vector
            if (call.cancelled || call.due > now) break;
            // Moved on before the callback and from the old due time, which keeps the rhythm:
            // period 0.5 due at 1.0 in a frame at 1.6 runs for 1.0 and 1.5, then waits for 2.0. A
            // one-shot call is spent before it runs.
            if (call.period > 0)
                call.due += call.period;
            else
                call.cancelled = true;
            std::size_t index = call.callIndex;
            if (owner->object().activeInHierarchy())
                guarded(owner, "named call", [&] { owner->calls_[index].call(); });
            if (calls_[i].period <= 0) break;
        }
        ScheduledCall& call = calls_[i];
        if (!call.cancelled && call.due <= now && !call.warnedBehind) {
            call.warnedBehind = true;
            Log::warning("named call '" + owner->calls_[call.callIndex].name + "' of " + owner->typeName() +
                         " on '" + owner->object().name() + "' is due more than " +
                         std::to_string(kMaxRepeatsPerCallPerFrame) +
                         " times in one frame; the rest wait for the next frames");
        }
    }
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(), [](const ScheduledCall& c) { return c.cancelled; }),
        calls_.end());
}

void Engine::step(float realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    inFrame_ = true;

    // 1. clocks
    time_.realtimeSinceStartup += realSeconds;
    // Game time grows by this capped delta, so one long stall can't make everything jump;
    // realtimeSinceStartup above takes the full time.
    const float unscaled = std::min(realSeconds, time_.maxUnscaledDelta);
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.timeSinceLevelLoad += time_.deltaTime;
    // Moves a fifth of the way to the new delta: from 0.010 towards 0.020 gives 0.012.
    smoothDelta_ += (time_.deltaTime - smoothDelta_) * 0.2f;
    time_.smoothDeltaTime = smoothDelta_;
    ++time_.frameCount;
    routines_.setClock({time_.time, time_.realtimeSinceStartup, time_.frameCount});
    Trace::setClock(time_.frameCount, time_.time, time_.realtimeSinceStartup);
    eachSystem(EngineSystem::kFrameStart, [](EngineSystem& s) { s.frameStart(); });

    // 2. scene switch
    if (pendingLoad_) {
        int index = *pendingLoad_;
        // Cleared before building, so a load asked for by a callback during the switch is kept for
        // the next frame. A direct load also discards a scene staged in the background.
        pendingLoad_.reset();
        staged_.reset();
        auto scene = buildScene(index);
        waitForSystems(index);
        switchTo(std::move(scene));
    } else if (staged_) {
        // With deterministic loads the frame blocks until the systems are done, so the switch
        // doesn't depend on how fast they load. If that wait times out, gaveUp forces the switch;
        // without it each later frame could block again.
        const bool gaveUp = deterministicLoads_ && !waitForSystems(background_.buildIndex);
        background_.progress = systemsProgress();
        if (background_.progress >= 1.0f || gaveUp) {
            background_.done = true;
            switchTo(std::move(staged_));
        }
    }

    // 3. first runs
    runFirstRuns();

    // 4. physics
    runFixedSteps();

    // 5. per-frame calls
    const float dt = time_.deltaTime;
    eachSystem(EngineSystem::kBeforeUpdate, [&](EngineSystem& s) { s.beforeUpdate(dt); });
    forEachRunning("update", Behaviour::kPassUpdate, [](Behaviour* b) { b->update(); });

    // 6-7. named calls, routines
    runDueCalls();
    routines_.resumeDue();

    // 8. late per-frame calls
    eachSystem(EngineSystem::kAfterUpdate, [&](EngineSystem& s) { s.afterUpdate(dt); });
    forEachRunning("lateUpdate", Behaviour::kPassLateUpdate, [](Behaviour* b) { b->lateUpdate(); });
    eachSystem(EngineSystem::kAfterLateUpdate, [&](EngineSystem& s) { s.afterLateUpdate(dt); });

    // 9. rendering
    eachSystem(EngineSystem::kRender, [](EngineSystem& s) { s.render(); });

    // 10. GUI
    forEachRunning("onGUI", Behaviour::kPassOnGUI, [](Behaviour* b) { b->onGUI(); });

    // 11. destruction
    destroyPending();
    input_.endFrame();
    // Stays true through destroyPending, so what an onDestroy destroys is queued for another round
    // and not freed on the spot.
    inFrame_ = false;
}

void Engine::quitApplication() {
    if (quitDone_) return;
    // Set first, so a callback that quits again doesn't start a second walk.
    quitDone_ = true;
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Disabled behaviours are told as well, as long as they were enabled once and so
        // registered.
        Behaviour* b = behaviours_[i];
        if (b && !b->isDestroyed()) guarded(b, "onApplicationQuit", [b] { b->onApplicationQuit(); });
    }
    app_.quit();
}

} // namespace gw
