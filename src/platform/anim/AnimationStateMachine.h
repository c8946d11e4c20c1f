#pragma once
// One playing instance of an AnimationGraph: its parameter values, current state and time (layer 0,
// the only layer). No engine needed; the AnimationController component drives one per object.
//
// advance(dt): first the transitions are checked (any-state ones first, then the current state's,
// each in definition order; the first whose conditions hold fires and consumes the triggers it
// tested), then the current state's time moves on by dt x speed and the events it passes fire,
// once per pass of the state. Normalised time is time / length and keeps counting past 1 (1.5 is the
// middle of a looping state's second pass); events of a non-looping state fire in its first pass only.
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/anim/AnimationGraph.h"

namespace gw {

class AnimationStateMachine {
  public:
    using EventCallback = std::function<void(const std::string& method)>;

    // Most passes of a looping state whose events fire in one advance; more only happens with a
    // state far shorter than a frame, and firing thousands of calls would stall the frame.
    static constexpr int kMaxPassesPerAdvance = 8;

    AnimationStateMachine() = default;
    explicit AnimationStateMachine(std::shared_ptr<const AnimationGraph> graph) {
        setGraph(std::move(graph));
    }

    // Parameters back to their defaults, the entry state from its start. Refused (error) from
    // inside an event callback.
    void setGraph(std::shared_ptr<const AnimationGraph> graph);
    const std::shared_ptr<const AnimationGraph>& graph() const { return graph_; }

    // Parameter access by name. An unknown name or a mismatched type logs an error and changes
    // nothing (getters then return 0 / false).
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const; // also reads whether a trigger is set
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    void advance(float dt, const EventCallback& onEvent);

    // "" and 0 without a graph or states.
    std::string_view currentStateName() const;
    int currentState() const { return current_; }
    float normalizedTime() const { return float(time_); }
    bool isInState(std::string_view name) const { return current_ >= 0 && currentStateName() == name; }

  private:
    struct Value {
        int intValue = 0;
        float floatValue = 0;
        bool boolValue = false; // bools and triggers
    };

    // Index of the parameter, or -1 after logging why it cannot be used this way.
    int indexOf(std::string_view name, AnimationParameterType type, const char* action,
                bool triggerReadsAsBool = false) const;
    bool holds(const AnimationGraph::Transition& transition) const;
    // A parameter's new value; a change has the transitions looked at again.
    template <class T> void change(T& held, T value) {
        if constexpr (std::is_same_v<T, float>) {
            if (std::bit_cast<std::uint32_t>(held) == std::bit_cast<std::uint32_t>(value)) return;
        } else if (held == value) {
            return;
        }
        held = value;
        settledUntil_ = -1;
    }
    int chooseTransition();
    void enter(int state);
    void fireEvents(const AnimationGraph::State& state, double from, double to, const EventCallback& onEvent);

    std::shared_ptr<const AnimationGraph> graph_;
    std::vector<Value> values_;
    int current_ = -1;
    double time_ = 0;         // normalised; double so long-looping idles keep their precision
    bool freshState_ = false; // the state was just entered: events at 0 are still due
    // While no parameter changes and the state is not left, no transition can hold before time_ reaches
    // this: the last look found none, and the nearest exit time still ahead was this (-1: look again).
    double settledUntil_ = -1;
    bool inCallback_ = false;
};

} // namespace gw
