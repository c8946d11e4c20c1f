#pragma once
// The console's `npcs` inspector: one JSON line with every NPC brain, as text of the running scenes.
#include <string>
#include <vector>

// {"npcs":[{"name", "kind" ("soldier", "hunter", "companion" or "civilian"), "faction", "position",
// "root" (the running root routine or "none"), "routine" (the behaviour routine it is in now: the root, or
// "AttackTarget" while a watch or patrol attacks), "target" (object name or null), "targetVisible",
// "heardPlayer", "heardTarget", "AnimState" (null without a controller), "destination" (null without an
// agent), "speed" (the agent's), "hitPoints" (null without a damage component)}, ...] in scene order.
std::string npcBrains();

// Console handler shape: takes no arguments (false with `error` otherwise); `out` is the line.
bool npcsCommand(const std::vector<std::string>& args, std::string& out, std::string& error);

// The NPC debug overlay: while on, every brain draws its sight lines (its debug drawing) and has a label
// over its head, "name: routine -> target" (red while it sees the target), in the debug labels the window
// build draws. Off stops both.
void showNpcDebug(bool on);

// Console handler of `debug npcs on|off`.
bool debugCommand(const std::vector<std::string>& args, std::string& out, std::string& error);
