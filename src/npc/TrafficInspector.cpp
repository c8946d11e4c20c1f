/*
 * Turns the traffic cars' current state into one line of JSON for the console, reading from each
 * car, its agent and its lookout without changing them.
 */
#include "npc/TrafficInspector.h"

#include <nlohmann/json.hpp>

#include "npc/NavMeshTrafficAI.h"
#include "npc/TrafficLookout.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"

std::string trafficCars() {
    std::vector<NavMeshTrafficAI*> cars;
    gw::Engine::current().findObjectsOfType<NavMeshTrafficAI>(cars);
    // Starting as an array makes a scene without cars print {"cars":[]} instead of null.
    nlohmann::json list = nlohmann::json::array();
    for (const NavMeshTrafficAI* car : cars) {
        const gw::NavAgent* agent = car->navAgent();
        const TrafficLookout* lookout = car->object().getComponent<TrafficLookout>();
        // Agent and lookout may each be null; the && tests then give false without touching them.
        list.push_back({{"name", car->object().name()},
                        {"nextWayPointIndex", car->nextWayPointIndex},
                        {"halted", car->halted()},
                        {"agentEnabled", agent && agent->isEnabled()},
                        {"slowed", lookout && lookout->slowedForSomeone()}});
    }
    return nlohmann::json{{"cars", std::move(list)}}.dump();
}

bool carsCommand(const std::vector<std::string>& args, std::string& out, std::string& error) {
    if (!args.empty()) return error = "takes no arguments", false;
    out = trafficCars();
    return true;
}
