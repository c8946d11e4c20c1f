/*
 * Drives a car round a closed loop by handing its NavAgent one waypoint at a time. start() builds
 * the route and sets routeReady_ once the set-up checks have passed; update() and both trigger
 * callbacks do nothing until then. A stop switches the agent and wheels off but leaves
 * nextWayPointIndex alone, so the car can resume towards the same waypoint. Cars affect each other
 * through one static flag, raised when a person stops a car and read when another car is in the
 * volume.
 */
#include "npc/NavMeshTrafficAI.h"

#include <string>

#include "npc/WheelRotation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace {

constexpr float kAdvanceDistance = 3.0f;

// The tags are read from the object given, so a tagged parent does not make an untagged child a
// person.
bool isPerson(const gw::Object& o) {
    return o.compareTag("Player") || o.compareTag("Enemy") || o.compareTag("CompanionAI");
}

} // namespace

void NavMeshTrafficAI::awake() { ++liveCars_; }

// Balances awake(): with two cars, the first to end leaves the count at 1 and the flag as it is;
// the second brings it to 0 and clears it.
void NavMeshTrafficAI::onDestroy() {
    if (--liveCars_ == 0) isStopedByCharacter = false;
}

void NavMeshTrafficAI::start() {
    ignoreOwnBody();
    const std::string who = "NavMeshTrafficAI on '" + object().name() + "': ";
    waypoints.clear();
    if (gw::Object* route = wpp.get()) {
        const int children = route->transform().childCount();
        waypoints.resize(static_cast<std::size_t>(children));
        for (int i = 0; i < children; ++i)
            waypoints[static_cast<std::size_t>(i)] = route->transform().child(i).object();
    }
    const int count = static_cast<int>(waypoints.size());
    if (count == 0) {
        gw::Log::error(who + (wpp ? "its route has no waypoints" : "its route (wpp) is not set") +
                       "; the car stays parked");
        return;
    }
    if (spawnIndex < 0 || spawnIndex >= count) {
        gw::Log::error(who + "spawnIndex " + std::to_string(spawnIndex) + " is outside its route of " +
                       std::to_string(count) + " waypoints; the car stays parked");
        return;
    }
    agent = object().getComponent<gw::NavAgent>();
    if (!agent) {
        gw::Log::error(who + "the car has no NavAgent; it stays parked");
        return;
    }

    const gw::Vec3 spawn = waypoints[static_cast<std::size_t>(spawnIndex)]->transform().position();
    transform().setPosition(spawn);
    agent->warp(spawn);
    agent->setEnabled(true);
    routeReady_ = true;
    // The last waypoint as a start leaves no next one: the car heads back to the first.
    nextWayPointIndex = spawnIndex + 1 < count ? spawnIndex + 1 : 0;
    headFor(nextWayPointIndex);
}

void NavMeshTrafficAI::headFor(int index) {
    agent->setDestination(waypoints[static_cast<std::size_t>(index)]->transform().position());
}

// With 4 waypoints, reaching number 3 makes the index 4 and sets no destination; the next frame
// finds 4 out of range and heads for 0. The index may therefore equal the count for a frame.
void NavMeshTrafficAI::update() {
    if (!routeReady_) return;
    const int count = static_cast<int>(waypoints.size());
    if (nextWayPointIndex < count) {
        const gw::Vec3 next = waypoints[static_cast<std::size_t>(nextWayPointIndex)]->transform().position();
        if (gw::distance(transform().position(), next) <= kAdvanceDistance) {
            ++nextWayPointIndex;
            if (nextWayPointIndex < count) headFor(nextWayPointIndex);
        }
    } else {
        // One frame after the last waypoint was reached, the loop closes.
        nextWayPointIndex = 0;
        headFor(0);
    }
}

void NavMeshTrafficAI::ignoreOwnBody() {
    // The volume rides with the body, so the two touch always or never: the physics need not test them
    // on every step, and the car never takes its own body for someone in the way.
    std::vector<gw::Collider*> own;
    object().getComponentsInChildren<gw::Collider>(own, true);
    for (gw::Collider* volume : own)
        if (volume->isTrigger() && &volume->object() == &object())
            for (gw::Collider* part : own)
                if (part != volume) gw::Physics::ignoreCollision(*volume, *part);
}

void NavMeshTrafficAI::setWheelsEnabled(bool enabled) {
    wheelScratch_.clear();
    object().getComponentsInChildren<WheelRotation>(wheelScratch_);
    for (WheelRotation* wheel : wheelScratch_)
        wheel->setEnabled(enabled);
}

// Stay notifications repeat, so the agent and wheels may be switched off again each time, while
// halted_ keeps the trace to one event per stop.
void NavMeshTrafficAI::halt(const gw::Object& by) {
    agent->setEnabled(false);
    setWheelsEnabled(false);
    if (halted_) return;
    halted_ = true;
    if (gw::Trace::on())
        gw::Trace::event(
            "car halted",
            {{"car", object().name()}, {"by", by.name()}, {"nextWayPointIndex", nextWayPointIndex}});
}

void NavMeshTrafficAI::onTriggerStay(gw::Collider& other) {
    if (!routeReady_ || object().compareTag("enemycar")) return;
    const gw::Object& body = other.object();
    if (isPerson(body)) {
        halt(body);
        isStopedByCharacter = true;
    }
    // Another car in the volume is no reason to stop by itself: without a raised flag this car
    // drives on.
    if (body.compareTag("Traffic") && isStopedByCharacter) halt(body);
}

void NavMeshTrafficAI::onTriggerExit(gw::Collider& other) {
    if (!routeReady_ || object().compareTag("enemycar")) return;
    const gw::Object& body = other.object();
    if (!isPerson(body) && !body.compareTag("Traffic")) return;
    agent->setEnabled(true);
    // An index equal to the count, as update() leaves it at the end of a lap, maps to 0 here.
    headFor(nextWayPointIndex < static_cast<int>(waypoints.size()) ? nextWayPointIndex : 0);
    // Lowered for all cars at once; a later stay notification for a person raises it again.
    isStopedByCharacter = false;
    setWheelsEnabled(true);
    if (!halted_) return;
    halted_ = false;
    if (gw::Trace::on())
        gw::Trace::event(
            "car resumed",
            {{"car", object().name()}, {"by", body.name()}, {"nextWayPointIndex", nextWayPointIndex}});
}
