/*
 * Tests the state machine and its graph without an engine: a definition is built into a graph,
 * parameters are set, and advance() is called with a time step and an optional event callback.
 * Each advance first looks for one transition, using the time reached so far, then moves the time
 * on in the resulting state and reports the events it crosses. Mistakes in parameters or
 * definitions are logged, not thrown, so many tests count the captured errors.
 */
#include "platform/anim/AnimationStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

using test::LogCapture;

// A soldier-like controller: locomotion chosen by "AnimState", an attack fired by a trigger that
// returns to idle at its end, and a death flag from any state.
AnimationControllerDefinition soldier() {
    using C = AnimationCondition;
    AnimationControllerDefinition d;
    // The fourth field is the starting value; parameters without one start at 0 or false.
    d.parameters = {{"AnimState", AnimationParameterType::Int},
                    {"Attack", AnimationParameterType::Trigger},
                    {"isBigBlowDeath", AnimationParameterType::Bool},
                    {"Speed", AnimationParameterType::Float, 1.5f}};
    // The Attack events are listed out of time order on purpose: the one-shot test expects
    // AttackStart, at 0, before Fire, at 0.5.
    d.states = {{.name = "Idle", .length = 2, .loop = true},
                {.name = "Walk", .length = 1, .loop = true, .events = {{0.5f, "FootStep"}}},
                {.name = "Run", .length = 0.5f, .loop = true},
                {.name = "Attack", .length = 0.8f, .events = {{0.5f, "Fire"}, {0, "AttackStart"}}},
                {.name = "Death", .length = 2}};
    // A transition without `from` applies in any state. Greater than 1 and less than 3 together
    // match only 2. Attack to Idle has no condition, just an exit time, and must stay last because
    // one test removes it with pop_back().
    d.transitions = {
        {.to = "Death", .conditions = {C::isTrue("isBigBlowDeath")}},
        {.from = "Idle", .to = "Walk", .conditions = {C::intEquals("AnimState", 1)}},
        {.from = "Idle", .to = "Run", .conditions = {C::greater("AnimState", 1), C::less("AnimState", 3)}},
        {.from = "Walk", .to = "Idle", .conditions = {C::intEquals("AnimState", 0)}},
        {.from = "Idle", .to = "Attack", .conditions = {C::trigger("Attack")}},
        {.from = "Attack", .to = "Idle", .exitTime = 1.0f},
    };
    return d;
}

// The callback points back to this recorder, which must live as long as the callback is in use.
struct Recorder {
    std::vector<std::string> calls;
    AnimationStateMachine::EventCallback callback() {
        return [this](const std::string& m) { calls.push_back(m); };
    }
};

TEST(AnimationStateMachine, ParametersStartAtDefaultsAndKeepWhatIsSet) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    EXPECT_EQ(m.currentStateName(), "Idle");
    EXPECT_EQ(m.getInteger("AnimState"), 0);
    EXPECT_FLOAT_EQ(m.getFloat("Speed"), 1.5f);
    // A trigger is read with getBool, and is true from the moment it is set until it is used or
    // reset.
    EXPECT_FALSE(m.getBool("Attack"));

    m.setInteger("AnimState", 7);
    m.setFloat("Speed", -2);
    m.setBool("isBigBlowDeath", true);
    m.setTrigger("Attack");
    EXPECT_EQ(m.getInteger("AnimState"), 7);
    EXPECT_FLOAT_EQ(m.getFloat("Speed"), -2);
    EXPECT_TRUE(m.getBool("isBigBlowDeath"));
    EXPECT_TRUE(m.getBool("Attack"));
    m.resetTrigger("Attack");
    EXPECT_FALSE(m.getBool("Attack"));
}

TEST(AnimationStateMachine, UnknownOrMistypedParameterLogsAndChangesNothing) {
    LogCapture log;
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setInteger("AnimStat", 2);    // misspelt
    m.setBool("AnimState", true);   // int used as bool
    m.setInteger("Speed", 3);       // float used as int
    m.setBool("Attack", true);      // a trigger is set with setTrigger only
    m.setTrigger("isBigBlowDeath"); // bool used as trigger
    EXPECT_EQ(m.getInteger("Missing"), 0);
    // Five refused setters and the read of "Missing", which returns 0, make six. The errors appear
    // in the order of the calls.
    ASSERT_EQ(log.errors().size(), 6u);
    EXPECT_EQ(log.errors()[0], "Animation parameter 'AnimStat' does not exist (set)");
    EXPECT_EQ(log.errors()[1], "Animation parameter 'AnimState' is a int, not a bool (set)");
    EXPECT_EQ(m.getInteger("AnimState"), 0);
    EXPECT_FLOAT_EQ(m.getFloat("Speed"), 1.5f);
    EXPECT_FALSE(m.getBool("Attack"));
    EXPECT_FALSE(m.getBool("isBigBlowDeath"));
}

TEST(AnimationStateMachine, IntConditionsChooseTheState) {
    struct Case {
        int animState;
        const char* expected;
    };
    // Each value gets a fresh machine in Idle, since Walk and Run offer different ways out. The
    // value 3 meets no condition, so Idle stays.
    for (const Case c : {Case{0, "Idle"}, Case{1, "Walk"}, Case{2, "Run"}, Case{3, "Idle"}}) {
        AnimationStateMachine m(AnimationGraph::build(soldier()));
        m.setInteger("AnimState", c.animState);
        m.advance(0.1f, nullptr);
        EXPECT_EQ(m.currentStateName(), c.expected) << "AnimState " << c.animState;
    }
}

TEST(AnimationStateMachine, OneTransitionPerAdvanceAndBack) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setInteger("AnimState", 1);
    m.advance(0.1f, nullptr);
    ASSERT_TRUE(m.isInState("Walk"));
    // The parameter is still 1 here, and Walk leaves only at 0.
    m.advance(0.1f, nullptr); // Walk has no transition to Run: stays
    EXPECT_TRUE(m.isInState("Walk"));
    m.setInteger("AnimState", 0);
    m.advance(0.1f, nullptr);
    EXPECT_TRUE(m.isInState("Idle"));
    EXPECT_NEAR(m.normalizedTime(), 0.05f, 1e-6f); // entered at the step's start: 0.1 s of a 2 s state
}

TEST(AnimationStateMachine, TriggerIsConsumedOnlyByTheTransitionItFires) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setInteger("AnimState", 1);
    m.advance(0.1f, nullptr);
    m.setTrigger("Attack"); // Walk has no attack transition: the trigger waits
    m.advance(0.1f, nullptr);
    EXPECT_TRUE(m.isInState("Walk"));
    EXPECT_TRUE(m.getBool("Attack"));

    // Two steps are needed because an advance takes at most one transition: the first goes from
    // Walk to Idle, the second uses the trigger that was left waiting.
    m.setInteger("AnimState", 0);
    m.advance(0.1f, nullptr); // to Idle
    m.advance(0.1f, nullptr); // the waiting trigger fires Idle -> Attack
    EXPECT_TRUE(m.isInState("Attack"));
    EXPECT_FALSE(m.getBool("Attack"));
    m.advance(0.1f, nullptr);
    EXPECT_TRUE(m.isInState("Attack")) << "a consumed trigger must not fire again";
}

TEST(AnimationStateMachine, ExitTimeWaitsForTheEndOfTheState) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setTrigger("Attack");
    m.advance(0.4f, nullptr); // Attack, 0.5 of 0.8 s
    m.advance(0.3f, nullptr); // 0.875
    EXPECT_TRUE(m.isInState("Attack"));
    m.advance(0.2f, nullptr); // transition checked at 0.875: not yet; now past 1
    EXPECT_TRUE(m.isInState("Attack"));
    // The time is now 0.9 s of 0.8 s, or 1.125. The exit time is compared with the time before a
    // step, so the state runs a little past its end and the next advance leaves it.
    EXPECT_GT(m.normalizedTime(), 1.0f);
    m.advance(0.1f, nullptr);
    EXPECT_TRUE(m.isInState("Idle"));
}

TEST(AnimationStateMachine, AnyStateBoolTransitionDoesNotRestartItself) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setBool("isBigBlowDeath", true);
    m.advance(0.5f, nullptr);
    m.advance(0.5f, nullptr);
    EXPECT_TRUE(m.isInState("Death"));
    // The flag stays true, so the any-state transition matches in Death as well. 1 s of the 2 s
    // state gives 0.5; a restart on the second step would give 0.25.
    EXPECT_FLOAT_EQ(m.normalizedTime(), 0.5f);
}

TEST(AnimationStateMachine, NormalisedTimeFollowsLengthAndSpeedAndCountsPasses) {
    auto def = soldier();
    // State 0 is Idle, 2 s long; at speed 2 a pass takes 1 s, so the expected values equal the
    // seconds advanced. The definition is changed before build(), which makes the graph from it.
    def.states[0].speed = 2;
    AnimationStateMachine m(AnimationGraph::build(def));
    m.advance(0.5f, nullptr);
    EXPECT_FLOAT_EQ(m.normalizedTime(), 0.5f);
    m.advance(1.0f, nullptr);
    EXPECT_FLOAT_EQ(m.normalizedTime(), 1.5f);
}

TEST(AnimationStateMachine, LoopingEventFiresOncePerPass) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setInteger("AnimState", 1);
    Recorder r;
    for (int i = 0; i < 60; ++i)
        m.advance(0.05f, r.callback()); // 3 s of a 1 s loop
    // FootStep sits in the middle of the pass, so it is crossed at 0.5, 1.5 and 2.5 s, away from
    // the end of the run.
    EXPECT_EQ(r.calls.size(), 3u);
    r.calls.clear();
    // From 3 to 5 s the step crosses 3.5 and 4.5.
    m.advance(2.0f, r.callback()); // one long step over two passes still fires each pass
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST(AnimationStateMachine, OneShotEventsFireOnceIncludingTheOneAtTheStart) {
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    auto def = soldier();
    def.transitions.pop_back(); // stay in Attack past its end
    // The new graph goes in before the trigger is set, so the trigger belongs to the graph that is
    // played.
    m.setGraph(AnimationGraph::build(def));
    m.setTrigger("Attack");
    Recorder r;
    // 4 s is five times the length of Attack. The state does not loop, so its events must not come
    // again.
    for (int i = 0; i < 40; ++i)
        m.advance(0.1f, r.callback());
    // AttackStart is at time 0, where the state is entered, so the starting point of the first
    // step has to count as crossed.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"AttackStart", "Fire"}));
}

TEST(AnimationStateMachine, GraphCannotChangeFromAnEvent) {
    LogCapture log;
    AnimationStateMachine m(AnimationGraph::build(soldier()));
    m.setInteger("AnimState", 1);
    m.advance(0.1f, nullptr);
    // Walk goes from 0.1 to 0.6 and crosses FootStep at 0.5, which runs the callback in the middle
    // of the advance. The change is refused with one error and the old graph stays in use.
    m.advance(0.5f, [&](const std::string&) { m.setGraph(nullptr); });
    EXPECT_TRUE(m.isInState("Walk"));
    ASSERT_EQ(log.errors().size(), 1u);
}

TEST(AnimationGraph, BrokenPiecesAreReportedAndDroppedAlone) {
    LogCapture log;
    auto def = soldier();
    using C = AnimationCondition;
    def.states.push_back({.name = "Idle"});                      // duplicate
    def.states.push_back({.name = "Zero", .length = 0});         // bad length
    def.transitions.push_back({.from = "Idle", .to = "Crouch"}); // unknown state
    // The whole transition is dropped, not just its faulty condition; without a condition it could
    // send Idle to Walk at any time.
    def.transitions.push_back({.from = "Idle", .to = "Walk", .conditions = {C::intEquals("Speeed", 1)}});
    def.transitions.push_back({.from = "Idle", .to = "Walk", .conditions = {C::isTrue("AnimState")}});
    def.transitions.push_back({.from = "Idle", .to = "Walk", .conditions = {C::greater("Attack", 0)}});
    auto graph = AnimationGraph::build(def);
    // One error for each of the six entries added above.
    EXPECT_EQ(log.errors().size(), 6u);
    // The five original states plus "Zero", which is kept with its length set to 1; the second
    // "Idle" is dropped.
    EXPECT_EQ(graph->states().size(), 6u);
    EXPECT_FLOAT_EQ(graph->states()[graph->findState("Zero")].length, 1);
    // The any-state transition to Death is not part of this list, which holds only those that name
    // Idle as their start.
    EXPECT_EQ(graph->transitionsFrom(graph->states()[0]).size(), 3u); // Walk, Run, Attack survive

    // The graph still has to be usable after the repairs, and the sound transition to Walk must
    // work.
    AnimationStateMachine m(graph);
    m.setInteger("AnimState", 1);
    m.advance(0.1f, nullptr);
    EXPECT_TRUE(m.isInState("Walk"));
}

TEST(AnimationStateMachine, WithoutGraphEverythingIsInert) {
    LogCapture log;
    AnimationStateMachine m;
    m.advance(1, nullptr);
    EXPECT_EQ(m.currentStateName(), "");
    EXPECT_EQ(m.getInteger("AnimState"), 0);
    // The three calls log one error between them and give back empty or zero values.
    EXPECT_EQ(log.errors().size(), 1u);
}

} // namespace
} // namespace gw
