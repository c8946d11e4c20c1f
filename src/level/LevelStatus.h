#pragma once
// The level flow's part of the console's `status` line, and its developer cheat `kill`.
#include <string>
#include <vector>

// One JSON object, as text: levelno (stored), clock (the clock text), clockRunning, kills, quota, panels
// (names of the shown HUD panels, in the HUD's field order) and player (the character's position); the
// manager's fields read null when the scene has no level flow.
std::string levelStatus();

// `kill OBJECT` / `kill enemies N`: lethal damage through the damage component of the named active
// object, or of the first N living objects tagged "Enemy". Console handler shape: false with `error`
// set for bad arguments, `out` names what was killed.
bool killCommand(const std::vector<std::string>& args, std::string& out, std::string& error);
