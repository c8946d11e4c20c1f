#pragma once
// What an animation controller is made of, as the scenes write it: parameters, states with their
// lengths and timed events, and the transitions between states. Plain data; AnimationGraph::build
// checks it once and the result is shared by every controller that plays it.
#include <optional>
#include <string>
#include <vector>

namespace gw {

enum class AnimationParameterType { Int, Float, Bool, Trigger };

struct AnimationParameterDefinition {
    std::string name{};
    AnimationParameterType type = AnimationParameterType::Int;
    float defaultValue = 0; ///< int: truncated; bool: non-zero is true; trigger: ignored (starts unset)
};

enum class AnimationConditionMode {
    IsTrue,  ///< bool is true, or trigger is set (the transition consumes it)
    IsFalse, ///< bool is false
    Equals,  ///< int/float == threshold
    NotEquals,
    Greater, ///< int/float > threshold
    Less,    ///< int/float < threshold
};

struct AnimationCondition {
    std::string parameter{};
    AnimationConditionMode mode = AnimationConditionMode::IsTrue;
    float threshold = 0; ///< compared against int and float parameters

    static AnimationCondition intEquals(std::string name, int value) {
        return {std::move(name), AnimationConditionMode::Equals, float(value)};
    }
    static AnimationCondition greater(std::string name, float value) {
        return {std::move(name), AnimationConditionMode::Greater, value};
    }
    static AnimationCondition less(std::string name, float value) {
        return {std::move(name), AnimationConditionMode::Less, value};
    }
    static AnimationCondition isTrue(std::string name) { return {std::move(name)}; }
    static AnimationCondition isFalse(std::string name) {
        return {std::move(name), AnimationConditionMode::IsFalse};
    }
    static AnimationCondition trigger(std::string name) { return {std::move(name)}; }
};

struct AnimationEventDefinition {
    float normalizedTime = 0; ///< [Limit: 0..1] point within one pass of the state
    std::string method{};     ///< sent to the object as a named call when the state passes the point
};

struct AnimationStateDefinition {
    std::string name{};
    float length = 1; ///< seconds of one pass at speed 1 [Limit: > 0]
    bool loop = false;
    float speed = 1; ///< [Limit: >= 0]
    std::vector<AnimationEventDefinition> events{};
};

struct AnimationTransitionDefinition {
    std::string from{}; ///< empty: from any state
    std::string to{};
    std::vector<AnimationCondition> conditions{}; ///< all must hold
    std::optional<float> exitTime{};              ///< also wait until `from` reaches this normalised time
    bool canTransitionToSelf = false;             ///< from-any-state only: may restart the current state
};

struct AnimationControllerDefinition {
    std::vector<AnimationParameterDefinition> parameters{};
    std::vector<AnimationStateDefinition> states{};
    std::string entryState{}; ///< empty: the first state
    std::vector<AnimationTransitionDefinition> transitions{};
};

} // namespace gw
