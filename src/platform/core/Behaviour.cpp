/*
 * Connects a behaviour to the lists the engine keeps for all of them: running routines, delayed
 * calls and the per-frame walks. Methods are found by name in calls_, and a delayed call stores
 * the index found there. The flags set along the way tell the destructor which of those lists it
 * has to clean up.
 */
#include "platform/core/Behaviour.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

Behaviour::~Behaviour() {
    // A behaviour may outlive the engine, and then there are no lists left to leave.
    if (!Engine::hasCurrent()) return;
    Engine& e = Engine::current();
    if (scheduled_) e.routines().stopAll(this);
    if (registered_) e.forgetBehaviour(*this);
    // The entry is nulled rather than erased, so the others keep their positions; whoever walks
    // firstRuns_ must skip nulls.
    if (startPending_)
        std::replace(e.firstRuns_.begin(), e.firstRuns_.end(), this, static_cast<Behaviour*>(nullptr));
}

RoutineId Behaviour::startRoutine(Routine routine, std::string_view name) {
    if (!object().activeInHierarchy() || isDestroyed()) {
        Log::error("routine '" + std::string(name) + "' not started: '" + object().name() + "' is inactive");
        return {};
    }
    // Set before the start, since the routine's first step already runs inside that call.
    scheduled_ = true;
    return engine().routines().start(std::move(routine), this, name);
}

void Behaviour::passOver(std::uint8_t call) {
    if (!registered_ || !Engine::hasCurrent()) return;
    Engine& e = Engine::current();
    // The slot is used only if it still holds this behaviour; otherwise the bit would silence
    // another one's calls.
    if (updateSlot_ < e.behaviours_.size() && e.behaviours_[updateSlot_] == this) {
        // Bits add up: passing over update (1) and onGUI (4) leaves 5.
        e.passOver_[updateSlot_] |= call;
        e.staleCallers_ |= call;
    }
}

void Behaviour::stopAllRoutines() { engine().routines().stopAll(this); }
void Behaviour::stopRoutine(std::string_view name) { engine().routines().stopByName(this, name); }
void Behaviour::stopRoutine(RoutineId id) { engine().routines().stop(id); }

void Behaviour::invoke(std::string_view method, float delaySeconds) {
    // A period of 0 marks a single call.
    invokeRepeating(method, delaySeconds, 0);
}

void Behaviour::invokeRepeating(std::string_view method, float delaySeconds, float periodSeconds) {
    std::size_t index = findCall(method);
    if (index == calls_.size()) {
        Log::error("no method '" + std::string(method) + "' to call on '" + object().name() + "'");
        return;
    }
    Engine& e = engine();
    scheduled_ = true;
    // The due time is in game time: at 10 with a delay of 2 it is 12. A negative period is raised
    // to 0, the same as invoke. The stored index relies on calls_ keeping its order.
    e.calls_.push_back(
        {Handle<Behaviour>(this), index, e.time().time + delaySeconds, std::max(0.0f, periodSeconds), false});
}

void Behaviour::cancelInvoke(std::string_view method) {
    for (auto& c : engine().calls_)
        if (c.owner == this && calls_[c.callIndex].name == method) c.cancelled = true;
}

void Behaviour::cancelInvoke() {
    for (auto& c : engine().calls_)
        if (c.owner == this) c.cancelled = true;
}

bool Behaviour::isInvoking(std::string_view method) const {
    for (auto& c : engine().calls_)
        if (!c.cancelled && c.owner == this && calls_[c.callIndex].name == method) return true;
    return false;
}

// The first match wins, so a second method exposed under the same name is not reached by it.
std::size_t Behaviour::findCall(std::string_view method) const {
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].name == method) return i;
    return calls_.size();
}

bool Behaviour::callByName(std::string_view method) {
    std::size_t index = findCall(method);
    if (index == calls_.size()) return false;
    calls_[index].call();
    return true;
}

bool Behaviour::hasCall(std::string_view method) const { return findCall(method) != calls_.size(); }

} // namespace gw
