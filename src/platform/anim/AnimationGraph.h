#pragma once
// A checked, index-resolved animation controller definition, shared (immutable) by every controller
// that plays it. Building it reports each problem of the definition on the log and drops only the
// broken piece, so a typo in one transition does not take the whole controller down.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationControllerDefinition.h"

namespace gw {

class AnimationGraph {
  public:
    struct Parameter {
        std::string name;
        AnimationParameterType type;
        float defaultValue;
    };
    struct Condition {
        int parameter;
        AnimationConditionMode mode;
        float threshold;
    };
    struct Transition {
        int to;
        std::uint32_t firstCondition, conditionCount;
        bool hasExitTime;
        float exitTime;
        bool canTransitionToSelf;
    };
    struct Event {
        float normalizedTime;
        std::string method;
    };
    struct State {
        std::string name;
        float length, speed;
        bool loop;
        std::uint32_t firstEvent, eventCount;           ///< sorted by normalised time
        std::uint32_t firstTransition, transitionCount; ///< in definition order
    };

    static std::shared_ptr<const AnimationGraph> build(const AnimationControllerDefinition& definition);

    // -1 when there is no such name.
    int findParameter(std::string_view name) const;
    int findState(std::string_view name) const;

    std::span<const Parameter> parameters() const { return parameters_; }
    std::span<const State> states() const { return states_; }
    int entryState() const { return entryState_; } ///< -1 for a graph without states
    std::span<const Transition> transitionsFrom(const State& state) const {
        return {transitions_.data() + state.firstTransition, state.transitionCount};
    }
    std::span<const Transition> anyStateTransitions() const { return anyStateTransitions_; }
    std::span<const Condition> conditions(const Transition& transition) const {
        return {conditions_.data() + transition.firstCondition, transition.conditionCount};
    }
    std::span<const Event> events(const State& state) const {
        return {events_.data() + state.firstEvent, state.eventCount};
    }

  private:
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Transition> anyStateTransitions_;
    std::vector<Condition> conditions_;
    std::vector<Event> events_;
    int entryState_ = -1;
};

const char* toString(AnimationParameterType type);

} // namespace gw
