#pragma once
// The engine's debug log: three levels, one plain line per message, to stderr.
// Tests swap the sink to capture lines.
#include <functional>
#include <string>
#include <string_view>

namespace gw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Replaces the sink (an empty sink restores stderr); returns the previous one.
    static Sink setSink(Sink sink);
    // The default stderr form: "msg", "warning: msg", "error: msg".
    static void writeToStderr(LogLevel level, std::string_view text);
    // How many error lines were written since start (the soak test and the exec runner read it).
    static long errorCount();
};

} // namespace gw
