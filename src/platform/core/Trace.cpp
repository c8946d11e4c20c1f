/*
 * Builds each event as one line of JSON in a shared buffer, folds its bytes into the running hash,
 * then passes the line to the current sink. One sink is in use at a time, since starting either
 * kind stops the other first. Pausing keeps the sink, and events sent while paused touch neither
 * the hash nor the line count.
 */
#include "platform/core/Trace.h"

#include <cmath>
#include <memory>

#include "platform/core/Log.h"

namespace gw {
namespace {

struct Sink {
    std::FILE* file = nullptr;
    std::function<void(std::string_view)> callback;
    std::string line; // reused: steady-state tracing allocates nothing once it has grown
};

// Built on first use, so tracing also works from code that runs during static initialisation.
Sink& sink() {
    static Sink s;
    return s;
}

void appendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// JSON has no NaN or infinity, so those become null. Other values get six fixed decimals: 0.5 is
// written as 0.500000.
void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    out += buf;
}

} // namespace

void Trace::event(std::string_view name, std::initializer_list<TraceField> fields) {
    if (!enabled_) return;
    Sink& s = sink();
    std::string& line = s.line;
    line.clear();
    line += "{\"event\":";
    appendEscaped(line, name);
    line += ",\"frame\":";
    line += std::to_string(frame_);
    line += ",\"time\":";
    appendNumber(line, gameTime_);
    line += ",\"realTime\":";
    appendNumber(line, realTime_);
    for (const TraceField& f : fields) {
        line += ',';
        appendEscaped(line, f.key);
        line += ':';
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, long long>)
                    line += std::to_string(v);
                else if constexpr (std::is_same_v<T, double>)
                    appendNumber(line, v);
                else if constexpr (std::is_same_v<T, bool>)
                    line += v ? "true" : "false";
                else
                    appendEscaped(line, v);
            },
            f.value);
    }
    line += '}';
    // The newline is hashed even when the sink is a callback, so the same events give the same
    // hash whichever sink is used.
    for (unsigned char c : line)
        hash_ = (hash_ ^ c) * 1099511628211ULL;
    hash_ = (hash_ ^ '\n') * 1099511628211ULL;
    ++lines_;
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
    }
    // The view points into the shared buffer, which the next event clears, so a callback must copy
    // what it wants to keep.
    if (s.callback) s.callback(line);
}

// The previous sink is closed before the new file is opened, so after a failure there is no sink
// and the trace stays off.
bool Trace::startFile(const std::string& path) {
    stop();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        Log::error("cannot write the trace file '" + path + "'");
        return false;
    }
    sink().file = f;
    enabled_ = true;
    return true;
}

void Trace::startCallback(std::function<void(std::string_view line)> callback) {
    stop();
    sink().callback = std::move(callback);
    enabled_ = true;
}

void Trace::stop() {
    Sink& s = sink();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.callback = nullptr;
    enabled_ = false;
}

// Without a sink the trace stays off, so no event is formatted for nobody.
void Trace::setEnabled(bool on) { enabled_ = on && hasSink(); }

bool Trace::hasSink() { return sink().file || sink().callback; }

} // namespace gw
