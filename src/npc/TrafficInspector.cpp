#include "npc/TrafficInspector.h"

#include "npc/NavMeshTrafficAI.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"

nlohmann::json trafficCars() {
    std::vector<NavMeshTrafficAI*> cars;
    gw::Engine::current().findObjectsOfType<NavMeshTrafficAI>(cars);
    nlohmann::json list = nlohmann::json::array();
    for (const NavMeshTrafficAI* car : cars) {
        const gw::NavAgent* agent = car->navAgent();
        list.push_back({{"name", car->object().name()},
                        {"nextWayPointIndex", car->nextWayPointIndex},
                        {"halted", car->halted()},
                        {"agentEnabled", agent && agent->isEnabled()}});
    }
    return {{"cars", std::move(list)}};
}

bool carsCommand(const std::vector<std::string>& args, std::string& out, std::string& error) {
    if (!args.empty()) return error = "takes no arguments", false;
    out = trafficCars().dump();
    return true;
}
