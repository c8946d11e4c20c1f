#pragma once
// The console: named commands with arguments, typed in the window build or read from an --exec file as
// "SECONDS COMMAND ARGS..." lines. Commands answer with one line (JSON for the inspectors) on the output
// sink; bad input gives one clear error line and changes nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Splits on blanks; "double quotes" keep blanks inside one word (no escapes).
std::vector<std::string> splitConsoleWords(std::string_view line);

struct TimedCommand {
    double at = 0; ///< seconds of real (simulated) time
    std::vector<std::string> words;
    int lineNumber = 0;
};

// Parses one line of an --exec file. Blank lines and lines starting with '#' give no command and no
// error; a bad line gives no command and an error text.
std::optional<TimedCommand> parseTimedCommand(std::string_view line, int lineNumber, std::string& error);

struct ConsoleScript {
    std::vector<TimedCommand> commands; ///< in file order, stable-sorted by time
    std::vector<std::string> errors;    ///< "line N: ..." for every bad line
};
ConsoleScript parseConsoleScript(std::string_view text);

class Console {
  public:
    using Args = std::vector<std::string>;
    // Returns false with `error` set for bad arguments; writes its answer (if any) to `out`.
    using Handler = std::function<bool(const Args& args, std::string& out, std::string& error)>;

    void add(std::string name, std::string usage, Handler handler);
    // Runs one command line; the answer goes to the output sink, an error to the log. Returns success.
    bool execute(std::string_view line);
    bool execute(const std::vector<std::string>& words);
    void setOutput(std::function<void(std::string_view)> sink) { output_ = std::move(sink); }
    std::string usage() const;
    int failures() const { return failures_; }

  private:
    struct Command {
        std::string name, usage;
        Handler handler;
    };
    std::vector<Command> commands_;
    std::function<void(std::string_view)> output_;
    int failures_ = 0;
};

// Argument helpers for handlers: false (with `error`) unless the text is a whole number / finite number.
bool parseIntArg(std::string_view text, long long min, long long max, long long& out, std::string& error);
bool parseFloatArg(std::string_view text, double min, double max, double& out, std::string& error);

} // namespace gw
