#pragma once
// The console's player commands, in the shape of a Console handler: each returns false with `error` set
// for bad arguments (nothing changes), or true with its answer (if any) in `out`. Input commands feed
// the engine's Input under the names PlayerInput reads, exactly as a keyboard or the bot would:
//
//   move X Y        move axes, each -1..1; they stay until the next move (move 0 0 stops)
//   look YAW PITCH  turns the view at once to world yaw and pitch (degrees; pitch down +, -85..85)
//   fire | use | crouch | prone | jump      one press this frame
//   aim on|off      hold or let go of the aim control
//   sprint [on|off] hold or let go of sprint (no argument: the other way round)
//   lean L          lean axis, -1 (left) .. 1 (right)
//   god on|off      the player takes no damage
//   player          one JSON line: position, stance, hit points, weapon and slot, owned slots, ammo,
//                   aiming, third person, field of view
#include <string>
#include <vector>

namespace gw {

using PlayerConsoleArgs = std::vector<std::string>;

bool playerMoveCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerLookCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerFireCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerAimCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerUseCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerCrouchCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerProneCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerSprintCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerJumpCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerLeanCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerGodCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);
bool playerInspectCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error);

} // namespace gw
