/*
 * Writes a run's recording as text with one JSON object a line, reads it back, and reduces an
 * engine's state to one number by which two runs can be compared. The first line carries the
 * settings, and each later one a command with its frame. Reading checks the format as it goes and
 * turns a failure into a message with the line number. The hash takes in the store through the
 * same JSON object that storeJson returns.
 */
#include "Recording.h"

#include <cstdio>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"

namespace gw::app {

bool saveRecording(const std::string& path, const Recording& r, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the recording '" + path + "'";
        return false;
    }
    nlohmann::json head = {{"recording", "gatewatch"}, {"version", 1},
                           {"seed", r.seed},           {"dt", r.dt},
                           {"frames", r.frames},       {"autoplay", r.autoplayLevels},
                           {"prefs", r.prefs}};
    // Written only when set; loadRecording reads a missing key as false.
    if (r.autoplayLoop) head["loop"] = true;
    out << head.dump() << '\n';
    for (const RecordedCommand& c : r.commands)
        out << nlohmann::json{{"frame", c.frame}, {"command", c.words}}.dump() << '\n';
    if (!out) {
        error = "writing the recording '" + path + "' failed";
        return false;
    }
    return true;
}

bool loadRecording(const std::string& path, Recording& r, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the recording '" + path + "'";
        return false;
    }
    std::string line;
    int number = 0;
    try {
        if (!std::getline(in, line)) throw std::runtime_error("it is empty");
        ++number;
        nlohmann::json head = nlohmann::json::parse(line);
        if (head.value("recording", "") != "gatewatch" || head.value("version", 0) != 1)
            throw std::runtime_error("it is not a gatewatch recording");
        r.seed = head.at("seed").get<std::uint64_t>();
        r.dt = head.at("dt").get<float>();
        // The test is negated so that a NaN fails it too. 1/60, about 0.0167, passes; 0 and 0.5 do
        // not.
        if (!(r.dt >= 0.001f && r.dt <= 0.1f))
            throw std::runtime_error("its frame time is outside 0.001..0.1");
        r.frames = head.at("frames").get<std::uint64_t>();
        r.autoplayLevels = head.at("autoplay").get<std::vector<int>>();
        r.autoplayLoop = head.value("loop", false);
        r.prefs = head.at("prefs");
        if (!r.prefs.is_object()) throw std::runtime_error("its prefs are not an object");
        // A reused recording must not keep its old commands. The fields above are already
        // overwritten by now, so after a failure `r` may be partly filled.
        r.commands.clear();
        while (std::getline(in, line)) {
            ++number;
            if (line.empty()) continue;
            nlohmann::json j = nlohmann::json::parse(line);
            RecordedCommand c{j.at("frame").get<std::uint64_t>(),
                              j.at("command").get<std::vector<std::string>>()};
            // Equal frames pass and keep their file order: 5, 5, 9 loads, while 5, 9, 7 stops at
            // the 7.
            if (!r.commands.empty() && c.frame < r.commands.back().frame)
                throw std::runtime_error("its commands are out of frame order");
            r.commands.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        error =
            "the recording '" + path + "' is unreadable at line " + std::to_string(number) + ": " + e.what();
        return false;
    }
    return true;
}

nlohmann::json storeJson(Engine& engine) {
    nlohmann::json j = nlohmann::json::object();
    // Visiting the variant keeps each value's own type in the JSON instead of turning it into
    // text. The JSON object sorts its keys, so the order of the entries does not reach the hash.
    for (const StoreEntry& entry : engine.system<SettingsSystem>().store().entries())
        std::visit([&](const auto& v) { j[entry.key] = v; }, entry.value);
    return j;
}

std::uint64_t stateHash(Engine& engine) {
    nlohmann::json state = {{"scene", engine.activeScene().buildIndex()},
                            {"frame", engine.time().frameCount},
                            {"time", engine.time().time},
                            {"prefs", storeJson(engine)}};
    std::uint64_t h = 1469598103934665603ULL;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended into the high
    // bits of the hash. The product wraps modulo 2^64, which is well defined for an unsigned type.
    for (unsigned char c : state.dump())
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

std::string hex(std::uint64_t value) {
    char buf[24];
    // Zero-padded to a fixed width, so 255 gives 00000000000000ff; 16 digits and the terminator
    // fit in the buffer.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

} // namespace gw::app
