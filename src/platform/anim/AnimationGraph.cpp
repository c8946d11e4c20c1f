/*
 * Turns a controller definition into flat arrays that refer to each other by index, so that
 * playing it needs no name lookup for states or conditions. build takes parameters first, then
 * states with their events, then transitions, because each stage looks up names stored by an
 * earlier one. States and transitions hold a first index and a count into the shared arrays, so
 * entries that belong together must stay next to each other. Bad input is logged and then replaced
 * by a default or left out.
 */
#include "platform/anim/AnimationGraph.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace gw {

namespace {

void report(std::string_view what) { Log::error(std::string("AnimationGraph: ").append(what)); }

// A trigger can only be tested for being set, a bool for either value, and numbers only by
// comparison. build relies on this to refuse a condition that would read the wrong field of a
// parameter's value.
bool modeFitsType(AnimationConditionMode mode, AnimationParameterType type) {
    switch (type) {
    case AnimationParameterType::Trigger:
        return mode == AnimationConditionMode::IsTrue;
    case AnimationParameterType::Bool:
        return mode == AnimationConditionMode::IsTrue || mode == AnimationConditionMode::IsFalse;
    case AnimationParameterType::Int:
    case AnimationParameterType::Float:
        return mode != AnimationConditionMode::IsTrue && mode != AnimationConditionMode::IsFalse;
    }
    return false;
}

std::string describe(const AnimationTransitionDefinition& t) {
    return "transition " + (t.from.empty() ? std::string("(any state)") : t.from) + " -> " + t.to;
}

} // namespace

const char* toString(AnimationParameterType type) {
    switch (type) {
    case AnimationParameterType::Int:
        return "int";
    case AnimationParameterType::Float:
        return "float";
    case AnimationParameterType::Bool:
        return "bool";
    case AnimationParameterType::Trigger:
        return "trigger";
    }
    return "?";
}

int AnimationGraph::findParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

int AnimationGraph::findState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

std::shared_ptr<const AnimationGraph> AnimationGraph::build(const AnimationControllerDefinition& def) {
    auto graph = std::make_shared<AnimationGraph>();
    AnimationGraph& g = *graph;

    for (const auto& p : def.parameters) {
        // The first declaration of a name wins, which keeps each name tied to one index.
        if (p.name.empty() || g.findParameter(p.name) >= 0) {
            report("parameter '" + p.name + "' is unnamed or declared twice; ignored");
            continue;
        }
        g.parameters_.push_back({p.name, p.type, p.defaultValue});
    }

    for (const auto& s : def.states) {
        if (s.name.empty() || g.findState(s.name) >= 0) {
            report("state '" + s.name + "' is unnamed or declared twice; ignored");
            continue;
        }
        // The four zeros are the event and transition ranges, filled in further down.
        State state{s.name, s.length, s.speed, s.loop, 0, 0, 0, 0};
        // Written as a negated test so that NaN is caught too. The length must be above zero
        // because advance divides by it.
        if (!(s.length > 0) || !std::isfinite(s.length)) {
            report("state '" + s.name + "' has length " + std::to_string(s.length) + "; using 1 s");
            state.length = 1;
        }
        // Zero is allowed: the state's time then stands still and only a transition leaves it.
        if (!(s.speed >= 0) || !std::isfinite(s.speed)) {
            report("state '" + s.name + "' has speed " + std::to_string(s.speed) + "; using 1");
            state.speed = 1;
        }
        state.firstEvent = std::uint32_t(g.events_.size());
        for (const auto& e : s.events) {
            if (!(e.normalizedTime >= 0 && e.normalizedTime <= 1) || e.method.empty()) {
                report("state '" + s.name + "': event '" + e.method + "' at " +
                       std::to_string(e.normalizedTime) + " needs a method and a time in 0..1; ignored");
                continue;
            }
            g.events_.push_back({e.normalizedTime, e.method});
        }
        state.eventCount = std::uint32_t(g.events_.size()) - state.firstEvent;
        // This state's events are the tail of the shared array, so sorting from firstEvent leaves
        // earlier states alone. Events at the same time keep their definition order.
        std::stable_sort(g.events_.begin() + state.firstEvent, g.events_.end(),
                         [](const Event& a, const Event& b) { return a.normalizedTime < b.normalizedTime; });
        g.states_.push_back(std::move(state));
    }

    if (!g.states_.empty()) {
        // Without states this block is skipped and entryState_ stays -1, which leaves a state
        // machine with nothing to play.
        g.entryState_ = def.entryState.empty() ? 0 : g.findState(def.entryState);
        if (g.entryState_ < 0) {
            report("entry state '" + def.entryState + "' does not exist; using '" + g.states_[0].name + "'");
            g.entryState_ = 0;
        }
    }

    // Resolve every transition, then lay them out grouped by source state.
    struct Resolved {
        int from; // -1: any state
        Transition transition;
    };
    std::vector<Resolved> resolved;
    for (const auto& t : def.transitions) {
        const int from = t.from.empty() ? -1 : g.findState(t.from);
        const int to = g.findState(t.to);
        // An empty source also gives -1, so only a named source that was not found counts as
        // unknown.
        if ((!t.from.empty() && from < 0) || to < 0) {
            report(describe(t) + ": unknown state; transition dropped");
            continue;
        }
        // Values above 1 are valid because normalised time keeps counting: 2.5 waits for the
        // middle of a loop's third pass.
        if (t.exitTime && !(*t.exitTime >= 0 && std::isfinite(*t.exitTime))) {
            report(describe(t) + ": exit time must be >= 0; transition dropped");
            continue;
        }
        // Conditions are appended before the whole transition is known to be good. If the third of
        // three is bad, the two already added are cut off again by the resize below, so no stray
        // entries remain.
        const auto firstCondition = std::uint32_t(g.conditions_.size());
        bool valid = true;
        for (const auto& c : t.conditions) {
            const int p = g.findParameter(c.parameter);
            if (p < 0) {
                report(describe(t) + ": unknown parameter '" + c.parameter + "'; transition dropped");
                valid = false;
                break;
            }
            if (!modeFitsType(c.mode, g.parameters_[p].type)) {
                report(describe(t) + ": condition does not fit " + toString(g.parameters_[p].type) +
                       " parameter '" + c.parameter + "'; transition dropped");
                valid = false;
                break;
            }
            g.conditions_.push_back({p, c.mode, c.threshold});
        }
        if (!valid) {
            g.conditions_.resize(firstCondition);
            continue;
        }
        resolved.push_back({from,
                            {to, firstCondition, std::uint32_t(g.conditions_.size()) - firstCondition,
                             t.exitTime.has_value(), t.exitTime.value_or(0), t.canTransitionToSelf}});
    }
    for (const auto& r : resolved)
        if (r.from < 0) g.anyStateTransitions_.push_back(r.transition);
    // Copies the transitions out state by state, so that each state's share is one unbroken range
    // in definition order. With two from the first state and one from the second, the ranges are 0
    // with count 2 and 2 with count 1. Condition ranges are indices, so they stay right when a
    // transition moves.
    for (std::size_t s = 0; s < g.states_.size(); ++s) {
        g.states_[s].firstTransition = std::uint32_t(g.transitions_.size());
        for (const auto& r : resolved)
            if (r.from == int(s)) g.transitions_.push_back(r.transition);
        g.states_[s].transitionCount = std::uint32_t(g.transitions_.size()) - g.states_[s].firstTransition;
    }
    return graph;
}

} // namespace gw
