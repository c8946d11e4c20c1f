/*
 * Runs an AnimationController on an object inside a stepped engine and checks what the engine adds
 * to the plain state machine: delivery of events to behaviours on the same object, the order of
 * parameters and animation within a frame, standing still, and removal from the AnimationSystem.
 * The fixture gives each test one looping controller and one receiver that counts the event calls.
 */
#include "platform/anim/AnimationController.h"

#include <gtest/gtest.h>

#include "platform/anim/AnimationSystem.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// A cut-scene shot: one looping pass of 1 s that calls endCutScene at its end, and a "Hold"
// state reached by the trigger "Stop".
std::shared_ptr<const AnimationGraph> shotGraph(float length = 1) {
    // The event sits at 1.0, the end of a pass, whatever the length in seconds. No transition
    // leaves "Hold", so once the trigger has fired the controller stays there.
    AnimationControllerDefinition d;
    d.parameters = {{"Stop", AnimationParameterType::Trigger}, {"AnimState", AnimationParameterType::Int}};
    d.states = {{.name = "Shot", .length = length, .loop = true, .events = {{1.0f, "endCutScene"}}},
                {.name = "Hold", .length = 1}};
    d.transitions = {{.from = "Shot", .to = "Hold", .conditions = {AnimationCondition::trigger("Stop")}}};
    return AnimationGraph::build(d);
}

// An event finds its method by the name registered through exposeCall, so that string has to match
// the one in the graph. With disableOnEnd left null it only counts.
struct ShotEnd : Behaviour {
    int ends = 0;
    AnimationController* disableOnEnd = nullptr;
    ShotEnd() { exposeCall("endCutScene", &ShotEnd::endCutScene); }
    void endCutScene() {
        ++ends;
        if (disableOnEnd) disableOnEnd->setEnabled(false);
    }
};

// Sets the trigger in its per-frame call, the way the game drives its controllers.
struct Stopper : Behaviour {
    // Must be set before stop turns true, because update() uses it without a check.
    AnimationController* anim = nullptr;
    bool stop = false;
    void update() override {
        if (stop) anim->setTrigger("Stop");
    }
};

struct AnimationControllerFixture : test::EngineFixture {
    // Declared first because the two members below are initialised from it, and members are built
    // in the order of their declaration.
    Object& obj = create("Shot");
    AnimationController& anim = obj.addComponent<AnimationController>(shotGraph());
    ShotEnd& receiver = obj.addComponent<ShotEnd>();
};

TEST_F(AnimationControllerFixture, EventCallsTheNamedMethodOncePerPass) {
    // The extra 0.05 s carries the time clearly past the third end, so rounding cannot decide
    // whether that event has fired.
    stepSeconds(3.05f, 0.05f);
    EXPECT_EQ(receiver.ends, 3);
    EXPECT_EQ(anim.currentStateName(), "Shot");
    // The time is not wrapped at each pass: the whole part counts the passes done.
    EXPECT_NEAR(anim.normalizedTime(), 3.05f, 1e-3f);
}

TEST_F(AnimationControllerFixture, ParameterSetInUpdateActsInTheSameFrame) {
    auto& stopper = obj.addComponent<Stopper>();
    stopper.anim = &anim;
    stepFrames(2);
    // The trigger is set during this frame's update and the state has already changed when the
    // frame is over, so controllers advance after the updates.
    stopper.stop = true;
    stepFrames(1);
    EXPECT_TRUE(anim.isInState("Hold"));
}

TEST_F(AnimationControllerFixture, DisabledOrInactiveOrTimeStoppedStandsStill) {
    stepSeconds(0.5f, 0.05f);
    const float at = anim.normalizedTime();
    struct Case {
        const char* what;
        std::function<void(bool)> freeze;
    };
    const Case cases[] = {
        {"disabled", [&](bool on) { anim.setEnabled(!on); }},
        {"inactive object", [&](bool on) { obj.setActive(!on); }},
        {"time scale 0", [&](bool on) { engine.setTimeScale(on ? 0.0f : 1.0f); }},
    };
    // The same controller goes through all cases, so each one must undo its freeze. Running on
    // from 0.5 for 2 s would have fired the event twice.
    for (const Case& c : cases) {
        c.freeze(true);
        stepSeconds(2, 0.05f);
        EXPECT_FLOAT_EQ(anim.normalizedTime(), at) << c.what;
        EXPECT_EQ(receiver.ends, 0) << c.what;
        c.freeze(false);
    }
    // From 0.5 to 1.05 crosses one end; the 6 s spent frozen are not caught up.
    stepSeconds(0.55f, 0.05f);
    EXPECT_EQ(receiver.ends, 1);
}

TEST_F(AnimationControllerFixture, EventThatDisablesItsControllerStopsFurtherEvents) {
    anim.setGraph(shotGraph(0.04f)); // one 0.1 s frame crosses two passes
    receiver.disableOnEnd = &anim;
    stepSeconds(1, 0.1f);
    EXPECT_EQ(receiver.ends, 1);
    // The system counts only controllers that are enabled, so one switched off by its own event is
    // gone from the count.
    EXPECT_EQ(engine.system<AnimationSystem>().controllerCount(), 0u);
}

TEST_F(AnimationControllerFixture, EventWithoutReceiverIsReported) {
    obj.addComponent<AnimationController>(shotGraph()); // a second controller, same graph
    receiver.setEnabled(false);                         // messages still reach disabled behaviours
    stepSeconds(1.05f, 0.05f);
    // Each of the two controllers passes its end once, and both calls reach the same receiver.
    EXPECT_EQ(receiver.ends, 2);

    Object& lonely = create("Lonely");
    lonely.addComponent<AnimationController>(shotGraph());
    stepSeconds(1.0f, 0.05f);
    EXPECT_TRUE(log.contains("Animation event 'endCutScene' on 'Lonely' (state 'Shot') has no receiver"));
}

TEST_F(AnimationControllerFixture, DestroyedControllerLeavesTheSystem) {
    EXPECT_EQ(engine.system<AnimationSystem>().controllerCount(), 1u);
    engine.destroy(obj);
    // The frame lets the destruction take effect before the count is read; the two frames at the
    // end run the system without the controller it used to hold.
    stepFrames(1);
    EXPECT_EQ(engine.system<AnimationSystem>().controllerCount(), 0u);
    stepFrames(2);
}

} // namespace
} // namespace gw
