/*
 * Plays an AnimationGraph by keeping parameter values, a current state and a normalised time.
 * Setters only store values and clear settledUntil_; the state changes in the next advance, which
 * picks at most one transition, moves time on and then fires the events passed. The graph may not
 * be replaced while events fire, since fireEvents is still reading from it.
 */
#include "platform/anim/AnimationStateMachine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace gw {

void AnimationStateMachine::setGraph(std::shared_ptr<const AnimationGraph> graph) {
    if (inCallback_) {
        Log::error("AnimationStateMachine: the graph cannot change from inside an animation event");
        return;
    }
    graph_ = std::move(graph);
    values_.clear();
    current_ = -1;
    time_ = 0;
    settledUntil_ = -1;
    // With no graph current_ stays -1, so advance does nothing and parameter calls log an error.
    if (!graph_) return;
    for (const auto& p : graph_->parameters()) {
        // The default is stored in each form, and the parameter's type decides which one is read.
        // A default of 2.7 gives an int 2 and a float 2.7; triggers start unset.
        Value v;
        v.intValue = int(p.defaultValue);
        v.floatValue = p.defaultValue;
        v.boolValue = p.type == AnimationParameterType::Bool && p.defaultValue != 0;
        values_.push_back(v);
    }
    if (graph_->entryState() >= 0) enter(graph_->entryState());
}

int AnimationStateMachine::indexOf(std::string_view name, AnimationParameterType type, const char* action,
                                   bool triggerReadsAsBool) const {
    const int index = graph_ ? graph_->findParameter(name) : -1;
    if (index < 0) {
        Log::error(std::string("Animation parameter '")
                       .append(name)
                       .append("' does not exist (")
                       .append(action)
                       .append(")"));
        return -1;
    }
    const AnimationParameterType actual = graph_->parameters()[index].type;
    // Reading a trigger as a bool is the one mismatch let through, and only getBool asks for it.
    const bool boolRead = triggerReadsAsBool && type == AnimationParameterType::Bool &&
                          actual == AnimationParameterType::Trigger;
    if (actual != type && !boolRead) {
        Log::error(std::string("Animation parameter '")
                       .append(name)
                       .append("' is a ")
                       .append(toString(actual))
                       .append(", not a ")
                       .append(toString(type))
                       .append(" (")
                       .append(action)
                       .append(")"));
        return -1;
    }
    return index;
}

void AnimationStateMachine::setInteger(std::string_view name, int value) {
    if (const int i = indexOf(name, AnimationParameterType::Int, "set"); i >= 0)
        change(values_[i].intValue, value);
}
int AnimationStateMachine::getInteger(std::string_view name) const {
    const int i = indexOf(name, AnimationParameterType::Int, "get");
    return i >= 0 ? values_[i].intValue : 0;
}
void AnimationStateMachine::setFloat(std::string_view name, float value) {
    if (const int i = indexOf(name, AnimationParameterType::Float, "set"); i >= 0)
        change(values_[i].floatValue, value);
}
float AnimationStateMachine::getFloat(std::string_view name) const {
    const int i = indexOf(name, AnimationParameterType::Float, "get");
    return i >= 0 ? values_[i].floatValue : 0;
}
void AnimationStateMachine::setBool(std::string_view name, bool value) {
    if (const int i = indexOf(name, AnimationParameterType::Bool, "set"); i >= 0)
        change(values_[i].boolValue, value);
}
bool AnimationStateMachine::getBool(std::string_view name) const {
    const int i = indexOf(name, AnimationParameterType::Bool, "get", true);
    return i >= 0 && values_[i].boolValue;
}
void AnimationStateMachine::setTrigger(std::string_view name) {
    if (const int i = indexOf(name, AnimationParameterType::Trigger, "set trigger"); i >= 0)
        change(values_[i].boolValue, true);
}
void AnimationStateMachine::resetTrigger(std::string_view name) {
    if (const int i = indexOf(name, AnimationParameterType::Trigger, "reset trigger"); i >= 0)
        change(values_[i].boolValue, false);
}

// The view points into the graph's own string, so it must not outlive the graph.
std::string_view AnimationStateMachine::currentStateName() const {
    return current_ >= 0 ? std::string_view(graph_->states()[current_].name) : std::string_view();
}

bool AnimationStateMachine::holds(const AnimationGraph::Transition& t) const {
    // The exit time is checked against time that keeps counting, so once reached it stays reached
    // until the state is entered anew.
    if (t.hasExitTime && time_ < t.exitTime) return false;
    for (const auto& c : graph_->conditions(t)) {
        const Value& v = values_[c.parameter];
        const bool isInt = graph_->parameters()[c.parameter].type == AnimationParameterType::Int;
        const float number = isInt ? float(v.intValue) : v.floatValue;
        bool ok = false;
        switch (c.mode) {
        case AnimationConditionMode::IsTrue:
            ok = v.boolValue;
            break;
        case AnimationConditionMode::IsFalse:
            ok = !v.boolValue;
            break;
        case AnimationConditionMode::Equals:
            // For an int the threshold is cut to a whole number before the equality test, while
            // Greater and Less compare as floats.
            ok = isInt ? v.intValue == int(c.threshold) : number == c.threshold;
            break;
        case AnimationConditionMode::NotEquals:
            ok = isInt ? v.intValue != int(c.threshold) : number != c.threshold;
            break;
        case AnimationConditionMode::Greater:
            ok = number > c.threshold;
            break;
        case AnimationConditionMode::Less:
            ok = number < c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

int AnimationStateMachine::chooseTransition() {
    // Skips the search while its last result must still stand. If the only exit time ahead is 0.9
    // and nothing holds at 0.3, the calls return here until time reaches 0.9 or a parameter
    // changes.
    if (time_ < settledUntil_) return -1;
    const AnimationGraph::Transition* chosen = nullptr;
    // A transition that failed can only come to hold by a parameter's change or by reaching its exit time.
    double nextExit = INFINITY;
    // Notes exit times still ahead as it tests. One already passed is left out, because that
    // transition failed on its conditions and only a parameter change can help it.
    auto fails = [&](const AnimationGraph::Transition& t) {
        if (t.hasExitTime && t.exitTime > time_) nextExit = std::min(nextExit, double(t.exitTime));
        return !holds(t);
    };
    for (const auto& t : graph_->anyStateTransitions()) {
        if ((t.to != current_ || t.canTransitionToSelf) && !fails(t)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen) {
        for (const auto& t : graph_->transitionsFrom(graph_->states()[current_])) {
            if (!fails(t)) {
                chosen = &t;
                break;
            }
        }
    }
    if (!chosen) {
        // Stays infinite when no exit time lies ahead, so only a parameter change or a new state
        // brings another search.
        settledUntil_ = nextExit;
        return -1;
    }
    // Only the chosen transition uses up its triggers; a trigger tested by one that failed stays
    // set.
    for (const auto& c : graph_->conditions(*chosen))
        if (graph_->parameters()[c.parameter].type == AnimationParameterType::Trigger)
            values_[c.parameter].boolValue = false;
    return chosen->to;
}

void AnimationStateMachine::enter(int state) {
    current_ = state;
    time_ = 0;
    settledUntil_ = -1;
    freshState_ = true;
}

void AnimationStateMachine::advance(float dt, const EventCallback& onEvent) {
    // The negated test also turns away a NaN step. A step of 0 goes on: it can still change state
    // and fire events at time 0.
    if (current_ < 0 || !(dt >= 0)) return;
    // Runs before time moves, so an exit time reached in this step takes effect in the next one.
    // Entering a state resets time to 0, and any overshoot is dropped.
    if (const int next = chooseTransition(); next >= 0) enter(next);
    const AnimationGraph::State& state = graph_->states()[current_];
    const double from = time_;
    // For example, 0.1 s at speed 2 in a state of 0.5 s adds 0.4 of a pass.
    time_ += double(dt) * state.speed / state.length;
    fireEvents(state, from, time_, onEvent);
    freshState_ = false;
}

void AnimationStateMachine::fireEvents(const AnimationGraph::State& state, double from, double to,
                                       const EventCallback& onEvent) {
    const auto events = graph_->events(state);
    if (events.empty() || !onEvent) return;
    const bool fresh = freshState_;
    double lastPass = state.loop ? std::floor(to) : 0;
    // A long step keeps only the latest passes: going from 0 to 20.5 starts at pass 13 and ends at
    // pass 20, eight in all.
    double pass = state.loop ? std::max(std::floor(from), lastPass - (kMaxPassesPerAdvance - 1)) : 0;
    // Clears the flag on every way out, even when a callback throws; otherwise setGraph would be
    // refused from then on.
    struct CallbackScope {
        bool& flag;
        explicit CallbackScope(bool& f) : flag(f) { flag = true; }
        ~CallbackScope() { flag = false; }
    } scope(inCallback_);
    for (; pass <= lastPass; ++pass) {
        for (const auto& e : events) {
            const double at = pass + e.normalizedTime;
            // The start of the step is excluded and its end included, so an event exactly on the
            // border between two steps fires once. A fresh state has no earlier step to cover time
            // 0, so there the start counts as well.
            const bool due = (at > from || (fresh && at == from)) && at <= to;
            if (due) onEvent(e.method);
        }
    }
}

} // namespace gw
