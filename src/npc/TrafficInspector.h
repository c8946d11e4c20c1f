#pragma once
// The console's `cars` inspector: one JSON line with every active traffic car of the running scenes.
#include <string>
#include <vector>

// {"cars":[{"name":..,"nextWayPointIndex":..,"halted":..,"agentEnabled":..,"slowed":..}, ...]} in scene
// order; agentEnabled is false for a car without an agent, slowed is true while its lookout holds it
// below its own speed for someone in or stepping into its path.
std::string trafficCars();

// Console handler shape: takes no arguments (false with `error` otherwise); `out` is the line.
bool carsCommand(const std::vector<std::string>& args, std::string& out, std::string& error);
