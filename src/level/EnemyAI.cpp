/*
 * Sends the agent to one waypoint at a time: start picks the first at random, and update moves on
 * once the object is less than 1 unit from the current one.
 */
#include "level/EnemyAI.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

gw::Object& EnemyAI::waypoint(std::int32_t index) const {
    const auto at = static_cast<std::size_t>(index);
    return *(at < target.size() ? target[at] : gw::Handle<gw::Object>{});
}

void EnemyAI::goToCurrent() {
    agent->setDestination(waypoint(currentTarget).transform().position());
    gw::Log::info(std::to_string(currentTarget));
}

void EnemyAI::start() {
    agent = object().getComponent<gw::NavAgent>();
    currentTarget = engine().random().range(0, kWaypoints);
    goToCurrent();
}

void EnemyAI::update() {
    const float distance =
        gw::distance(waypoint(currentTarget).transform().position(), transform().position());
    if (distance >= 1) return;
    gw::Log::info(std::to_string(distance));
    // The index wraps after the last waypoint: 2 goes to 3, then 3 to 0.
    currentTarget = currentTarget < kWaypoints - 1 ? currentTarget + 1 : 0;
    goToCurrent();
}
