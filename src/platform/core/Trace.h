#pragma once
// The event trace: one JSON line per game event, each with the frame, game time and real time and the
// event's own fields. Off by default, and then an event costs one test of a flag: callers write
//   if (gw::Trace::on()) gw::Trace::event("kill counted", {{"count", kills}, {"quota", quota}});
// so nothing is formatted or allocated. The running hash of every line written is the replay hash.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace gw {

struct TraceField {
    using Value = std::variant<long long, double, bool, std::string_view>;
    std::string_view key;
    Value value;
    TraceField(std::string_view k, int v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, long v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, long long v) : key(k), value(v) {}
    TraceField(std::string_view k, unsigned v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, unsigned long v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, float v) : key(k), value(static_cast<double>(v)) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
    TraceField(std::string_view k, std::string_view v) : key(k), value(v) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
    TraceField(std::string_view k, const std::string& v) : key(k), value(std::string_view(v)) {}
};

class Trace {
  public:
    static bool on() { return enabled_; }
    // Writes one line: {"event":name,"frame":..,"time":..,"realTime":..,<fields>}.
    static void event(std::string_view name, std::initializer_list<TraceField> fields = {});

    // Where lines go: a file (opened for writing; false with a log line when it cannot be), or a
    // callback (tests). Starting a sink turns the trace on; stop() turns it off and closes the file.
    static bool startFile(const std::string& path);
    static void startCallback(std::function<void(std::string_view line)> sink);
    static void stop();
    // Pauses and resumes writing to the current sink (the console's `trace off` / `trace on`).
    static void setEnabled(bool on);
    static bool hasSink();

    // FNV-1a over every line written since the last reset: the deterministic-replay hash.
    static std::uint64_t hash() { return hash_; }
    static void resetHash() { hash_ = kHashSeed; }
    static std::uint64_t linesWritten() { return lines_; }

    // What the engine reports in each line; set by the engine every frame.
    static void setClock(std::uint64_t frame, double gameTime, double realTime) {
        frame_ = frame;
        gameTime_ = gameTime;
        realTime_ = realTime;
    }

  private:
    static constexpr std::uint64_t kHashSeed = 1469598103934665603ULL;
    static inline bool enabled_ = false;
    static inline std::uint64_t hash_ = kHashSeed;
    static inline std::uint64_t lines_ = 0;
    static inline std::uint64_t frame_ = 0;
    static inline double gameTime_ = 0, realTime_ = 0;
};

} // namespace gw
