#pragma once
// The console's `cars` inspector: one JSON line with every active traffic car of the running scenes.
#include <string>
#include <vector>

// {"cars":[{"name":..,"nextWayPointIndex":..,"halted":..,"agentEnabled":..}, ...]} in scene order;
// agentEnabled is false for a car without an agent.
std::string trafficCars();

// Console handler shape: takes no arguments (false with `error` otherwise); `out` is the line.
bool carsCommand(const std::vector<std::string>& args, std::string& out, std::string& error);
