#pragma once
// Recorded runs: what a session was given (seed, frame time, the store it started from, the bot's levels)
// and every console command with the frame it ran before. Played back headless, the same recording gives
// the same event trace and the same final state, so both hashes match.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gw {
class Engine;
}

namespace gw::app {

struct RecordedCommand {
    std::uint64_t frame = 0; ///< frames already run when the command ran
    std::vector<std::string> words;
};

struct Recording {
    std::uint64_t seed = 1;
    float dt = 1.0f / 60.0f;
    std::vector<int> autoplayLevels;
    bool autoplayLoop = false;
    nlohmann::json prefs = nlohmann::json::object(); ///< the store when the run began
    std::uint64_t frames = 0;
    std::vector<RecordedCommand> commands;
};

// One JSON line of settings, then one line a command. False with `error` when it cannot be written.
bool saveRecording(const std::string& path, const Recording& recording, std::string& error);
// False with `error` (naming the line) for an unreadable or malformed file.
bool loadRecording(const std::string& path, Recording& recording, std::string& error);

// The store as one JSON object (the console's `prefs`).
nlohmann::json storeJson(Engine& engine);
// FNV-1a of the final state: the active scene, the frame, game time and the whole store.
std::uint64_t stateHash(Engine& engine);
std::string hex(std::uint64_t value);

} // namespace gw::app
