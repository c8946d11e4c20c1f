// The callback order of the frame loop, recorded by a behaviour that writes down every callback.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/EngineFixture.h"

namespace gw {
namespace {

// One log for all behaviours of a test, so a single comparison checks the order across objects and
// not just within one. It is global and keeps its entries until cleared; tests clear it midway to
// leave the set-up out of what they compare.
std::vector<std::string> gEvents;

class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    const char* typeName() const override { return "Recorder"; }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        if (logUpdates) note("update");
    }
    void lateUpdate() override {
        if (logUpdates) note("late");
    }
    void onGUI() override {
        if (logUpdates) note("gui");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationQuit() override { note("quit"); }
    // Silences update, late and gui only; the other callbacks are noted regardless. Tests that
    // step frames but look at waking, disabling or destruction turn it off to keep their expected
    // lists short.
    bool logUpdates = true;

  private:
    // Entries read "id:callback": id "B1" with "awake" gives "B1:awake".
    void note(const char* what) { gEvents.push_back(id_ + ":" + what); }
    std::string id_;
};

// Has its own update only; the other per-frame calls are the empty ones of Behaviour.
class Updater : public Behaviour {
  public:
    explicit Updater(std::string id) : id_(std::move(id)) {}
    void update() override { gEvents.push_back(id_ + ":update"); }

  private:
    std::string id_;
};

// Has its own late update only.
class LateUpdater : public Behaviour {
  public:
    explicit LateUpdater(std::string id) : id_(std::move(id)) {}
    void lateUpdate() override { gEvents.push_back(id_ + ":late"); }

  private:
    std::string id_;
};

class LifecycleTest : public test::EngineFixture {
  protected:
    // gtest builds a new fixture for each test, so the log starts empty whatever the test before
    // it left behind.
    LifecycleTest() { gEvents.clear(); }
};

TEST_F(LifecycleTest, SceneLoadWakesObjectByObjectThenFirstRunsBeforeUpdates) {
    engine.setBuildList({{"Level", [](Scene& s) {
                              s.createObject("A").addComponent<Recorder>("A");
                              Object& b = s.createObject("B");
                              b.addComponent<Recorder>("B1");
                              // Disabled while the scene is still being built, before anything
                              // wakes. It therefore gets its awake but no enable, and in the frame
                              // below neither a start nor any per-frame call.
                              b.addComponent<Recorder>("B2").setEnabled(false);
                          }}});
    engine.loadSceneNow(0);
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"A:awake", "A:enable", "B1:awake", "B1:enable", "B2:awake"}));
    gEvents.clear();
    engine.step(1 / 60.f);
    // Each phase goes through all the enabled behaviours before the next begins: both starts, then
    // both updates, and so on. An update may thus count on every start of that frame having run.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"A:start", "B1:start", "A:update", "B1:update", "A:late",
                                                 "B1:late", "A:gui", "B1:gui"}));
}

// The walks pass over the calls a behaviour leaves to Behaviour's empty ones; what each passes over
// stays with the behaviour when the list closes the gaps of destroyed ones.
TEST_F(LifecycleTest, EachCallReachesTheBehavioursWithTheirOwnAcrossDestructions) {
    // In order of creation the list is Gone, U, Plain, L, W. With Gone and Plain destroyed, U
    // moves from place 1 to 0, L from 3 to 1 and W from 4 to 2. Were the record of passed-over
    // calls tied to the place, L would inherit what was noted for U and lose its late update.
    Object& gone = create("Gone");
    gone.addComponent<Behaviour>();
    create("U").addComponent<Updater>("U");
    Object& plain = create("Plain");
    plain.addComponent<Behaviour>();
    create("L").addComponent<LateUpdater>("L");
    create("W").addComponent<Updater>("W");
    stepFrames(2);
    gEvents.clear();
    stepFrames(1);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"U:update", "W:update", "L:late"}));
    engine.destroy(gone);
    engine.destroy(plain);
    stepFrames(1); // the list closes up at this frame's end
    // Added after the list has closed up, so it must get a record of its own at the new end.
    create("N").addComponent<LateUpdater>("N");
    gEvents.clear();
    stepFrames(2);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"U:update", "W:update", "L:late", "N:late", "U:update",
                                                 "W:update", "L:late", "N:late"}));
}

TEST_F(LifecycleTest, RunTimeAddWakesAtOnceAndStartsNextFrame) {
    stepFrames(1);
    Object& o = create("O");
    o.addComponent<Recorder>("R");
    // Checked before another frame is stepped: awake and enable have run by the time addComponent
    // returns.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"R:awake", "R:enable"}));
    stepFrames(1);
    EXPECT_EQ(gEvents[2], "R:start");
    EXPECT_EQ(gEvents[3], "R:update");
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivatedAndDeactivateDisables) {
    Object& o = create("O");
    o.setActive(false);
    auto& r = o.addComponent<Recorder>("R");
    r.logUpdates = false;
    // Two whole frames pass without a single callback, since the object was inactive when the
    // behaviour was added.
    stepFrames(2);
    EXPECT_TRUE(gEvents.empty());
    o.setActive(true);
    stepFrames(1);
    // Turning it off and on again brings only disable and enable; awake and start come once in a
    // behaviour's life.
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"R:awake", "R:enable", "R:start", "R:disable", "R:enable"}));
}

TEST_F(LifecycleTest, ChildFollowsParentActivity) {
    Object& parent = create("P");
    Object& child = scene->createObject("C", parent);
    child.addComponent<Recorder>("C").logUpdates = false;
    parent.setActive(false);
    // The child's own flag stays true while the parent is off. Its behaviour follows the combined
    // state, so it is disabled and enabled without anyone touching the child.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.setActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"C:awake", "C:enable", "C:disable", "C:enable"}));
}

TEST_F(LifecycleTest, DestroyMidFrameIsDeferredToFrameEnd) {
    class Killer : public Behaviour {
      public:
        Handle<Object> victim;
        void update() override {
            // The handle is reset after the kill, so later updates do nothing.
            if (victim) {
                engine().destroy(*victim);
                gEvents.push_back("killed");
                victim.reset();
            }
        }
    };
    Object& a = create("A");
    Object& b = create("B");
    auto& killer = a.addComponent<Killer>();
    b.addComponent<Recorder>("B").logUpdates = false;
    // A handle apart from the killer's, which is reset by the killer itself; this one can turn
    // empty only because the object is gone.
    Handle<Object> hb(b);
    stepFrames(1);
    gEvents.clear();
    killer.victim = hb;
    stepFrames(1);
    // "killed" is written after destroy() returns and still comes first, so destroy() ran none of
    // the victim's callbacks on the spot.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"killed", "B:disable", "B:destroy"}));
    EXPECT_FALSE(hb);
    EXPECT_EQ(engine.find("B"), nullptr);
}

TEST_F(LifecycleTest, DestroyedDuringWakeGetsNoFirstRun) {
    class SelfDestruct : public Recorder {
      public:
        SelfDestruct() : Recorder("S") {}
        // The object is destroyed while addComponent is still waking this behaviour, so the test
        // does not use the reference it returns.
        void awake() override {
            Recorder::awake();
            engine().destroy(object());
        }
    };
    create("S").addComponent<SelfDestruct>();
    stepFrames(2);
    for (auto& e : gEvents)
        EXPECT_NE(e, "S:start");
}

TEST_F(LifecycleTest, SceneSwitchEndsOldObjectsAndKeepsKeptOnes) {
    engine.setBuildList(
        {{"One", [](Scene& s) { s.createObject("Old").addComponent<Recorder>("Old").logUpdates = false; }},
         {"Two", [](Scene& s) { s.createObject("New").addComponent<Recorder>("New").logUpdates = false; }}});
    engine.loadSceneNow(0);
    Object& kept = engine.createObject("Kept");
    kept.addComponent<Recorder>("Kept").logUpdates = false;
    engine.keepAcrossLoads(kept);
    stepFrames(1);
    gEvents.clear();
    engine.loadScene(1);
    stepFrames(1);
    // The old scene's objects end before the new ones wake, and the new ones start within the same
    // frame. No entry names Kept: it is neither disabled nor woken or started a second time.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Old:disable", "Old:destroy", "New:awake", "New:enable",
                                                 "New:start"}));
    EXPECT_NE(engine.find("Kept"), nullptr);
    EXPECT_EQ(engine.activeScene().name(), "Two");
}

TEST_F(LifecycleTest, BackgroundLoadSwitchesOnALaterFrame) {
    engine.setBuildList({{"One", nullptr}, {"Two", [](Scene& s) { s.createObject("New"); }}});
    engine.loadSceneNow(0);
    // Kept by reference, because the engine updates this same object as the load goes on; the
    // checks after the frame read it again.
    const SceneLoadProgress& p = engine.loadSceneInBackground("Two");
    EXPECT_FALSE(p.done);
    EXPECT_EQ(engine.find("New"), nullptr);
    stepFrames(1);
    EXPECT_TRUE(p.done);
    EXPECT_FLOAT_EQ(p.progress, 1.0f);
    EXPECT_NE(engine.find("New"), nullptr);
}

TEST_F(LifecycleTest, QuitCallsEveryBehaviourOnce) {
    create("A").addComponent<Recorder>("A").logUpdates = false;
    stepFrames(1);
    gEvents.clear();
    engine.quitApplication();
    // The second request must not call the behaviours again.
    engine.quitApplication();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"A:quit"}));
    EXPECT_TRUE(engine.app().quitRequested());
}

TEST_F(LifecycleTest, MissingReferenceEndsOnlyThatCallback) {
    class Broken : public Behaviour {
      public:
        const char* typeName() const override { return "Broken"; }
        Handle<Object> target;
        int reached = 0;
        void update() override {
            // The empty handle throws, so the line below is never reached. The engine catches it
            // for this callback alone and names object, type and callback in the log.
            target->setName("x"); // empty handle: ends this update
            ++reached;
        }
    };
    auto& broken = create("Bad").addComponent<Broken>();
    create("Good").addComponent<Recorder>("G");
    stepFrames(2);
    EXPECT_EQ(broken.reached, 0);
    // Good was created after Bad and is still updated in both frames.
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "G:update"), 2);
    EXPECT_TRUE(
        log.contains("missing reference: the Object is destroyed or was never set (in Bad.Broken.update)"));
}

TEST_F(LifecycleTest, HandlesReadEmptyAfterDestroyAndSlotReuse) {
    Object& a = create("A");
    Handle<Object> ha(a);
    auto& r = a.addComponent<Recorder>("A");
    Handle<Recorder> hr(r);
    // No frame is stepped afterwards: handles must read empty as soon as destroy() returns.
    engine.destroy(a);
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hr);
    Object& b = create("B"); // may reuse the slot with a new generation
    EXPECT_FALSE(ha);
    EXPECT_TRUE(Handle<Object>(b));
    EXPECT_THROW(ha->name(), MissingReferenceError);
}

TEST_F(LifecycleTest, FindByNameTagAndType) {
    Object& a = create("A");
    a.setTag("Player");
    Object& child = scene->createObject("Child", a);
    child.addComponent<Recorder>("C").logUpdates = false;
    EXPECT_EQ(engine.find("A"), &a);
    EXPECT_EQ(engine.findWithTag("Player"), &a);
    EXPECT_NE(engine.findObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(a.getComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(child.getComponentInParent<Recorder>(), child.getComponent<Recorder>());
    EXPECT_EQ(a.transform().find("Child"), &child.transform());
    // An inactive object is passed over by the search unless true is given.
    child.setActive(false);
    EXPECT_EQ(engine.findObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(engine.findObjectOfType<Recorder>(true), nullptr);

    // By a base type: behaviours among other components, each found by what it is.
    struct Plain : Component {};
    Object& mixed = create("Mixed");
    Plain& plain = mixed.addComponent<Plain>();
    Recorder& recorder = mixed.addComponent<Recorder>("M");
    recorder.logUpdates = false;
    // The first match in the order of adding is returned. Plain is a Component and was added
    // first; asked for a Behaviour, the look-up passes over it and finds the recorder.
    EXPECT_EQ(mixed.getComponent<Component>(), &plain);
    EXPECT_EQ(mixed.getComponent<Behaviour>(), &recorder);
    EXPECT_EQ(mixed.getComponent<Plain>(), &plain);
    std::vector<Behaviour*> behaviours;
    mixed.getComponents<Behaviour>(behaviours);
    EXPECT_EQ(behaviours, std::vector<Behaviour*>{&recorder});
}

// Look-ups by type learn once per kind of component where it holds the type asked for: an interface held
// second (not at the component's own address), a kind that is not one, a derived kind met after its
// base, and more kinds than the table keeps must all keep answering as a dynamic cast does, every time.
struct Aim {
    virtual ~Aim() = default;
    int aim = 7;
};
// Aim stands second so that its part does not begin at the object's own address, which the test
// checks. Converting a Gun* to Aim* therefore moves the pointer, and a look-up has to do the same.
struct Gun : Behaviour, Aim {};
struct Rifle : Gun {};
// Each N makes a separate type, and so a separate kind to learn.
template <int N> struct Kind : Component {};

// The fold adds from left to right, so on an object without components Kind<N> ends up at
// components()[N], which the test relies on.
template <int... N> void addKinds(Object& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Kind<N>>(), ...);
}

TEST_F(LifecycleTest, TypeLookUpsKeepAnsweringAsACastDoes) {
    Object& many = create("Many");
    addKinds(many, std::make_integer_sequence<int, 80>{}); // more kinds than a table holds
    Gun& gun = many.addComponent<Gun>();
    Object& one = create("One");
    Rifle& rifle = one.addComponent<Rifle>();
    // Later rounds ask again what the first one may have learnt, so a wrongly kept answer shows up
    // there.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(many.getComponent<Aim>(), static_cast<Aim*>(&gun));
        EXPECT_NE(static_cast<void*>(many.getComponent<Aim>()), static_cast<void*>(&gun));
        EXPECT_EQ(many.getComponent<Aim>()->aim, 7);
        // Rifle derives from Gun, not the other way round, so a plain Gun must not answer to it.
        EXPECT_EQ(many.getComponent<Rifle>(), nullptr);
        EXPECT_EQ(many.getComponent<Gun>(), &gun);
        EXPECT_EQ(many.getComponent<Kind<0>>(), dynamic_cast<Kind<0>*>(many.components()[0].get()));
        EXPECT_EQ(many.getComponent<Kind<79>>(), dynamic_cast<Kind<79>*>(many.components()[79].get()));
        EXPECT_NE(many.getComponent<Kind<79>>(), nullptr);
        EXPECT_EQ(one.getComponent<Aim>(), static_cast<Aim*>(&rifle));
        EXPECT_EQ(one.getComponent<Gun>(), &rifle);
        EXPECT_EQ(one.getComponent<Kind<3>>(), nullptr);
        std::vector<Aim*> aims;
        many.getComponents<Aim>(aims);
        // getComponents appends without clearing, so the one vector gathers the finds of both
        // objects.
        one.getComponents<Aim>(aims);
        EXPECT_EQ(aims, (std::vector<Aim*>{&gun, &rifle}));
    }
}

} // namespace
} // namespace gw
