/*
 * Turns text into commands and runs them. A script goes line by line through the word splitter and
 * the time parser into a list sorted by time, while bad lines become error texts and the rest
 * still load. Execution looks up the first word among the registered commands, hands the remaining
 * words to that handler and counts each failure. The two number parsers write their result only on
 * success.
 */
#include "platform/core/Console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace gw {

std::vector<std::string> splitConsoleWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line; i then lands one past the size, which
            // the loop tests allow for. An empty pair of quotes gives an empty word.
            if (end == std::string_view::npos) end = line.size();
            word = std::string(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            word = std::string(line.substr(start, i - start));
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool parseFloatArg(std::string_view text, double min, double max, double& out, std::string& error) {
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use, so 12x fails on the end test. Overflow
    // such as 1e999 fails on isfinite, and so does NaN, which would pass both range comparisons
    // below.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) {
        error = "'" + s + "' is not a number";
        return false;
    }
    if (v < min || v > max) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s is outside %g..%g", s.c_str(), min, max);
        error = buf;
        return false;
    }
    out = v;
    return true;
}

bool parseIntArg(std::string_view text, long long min, long long max, long long& out, std::string& error) {
    long long v = 0;
    // from_chars takes no leading blanks or plus sign, and reports a value too large for long long
    // through ec.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        error.assign("'").append(text).append("' is not a whole number");
        return false;
    }
    if (v < min || v > max) {
        error.assign(text);
        error.append(" is outside ").append(std::to_string(min)).append("..").append(std::to_string(max));
        return false;
    }
    out = v;
    return true;
}

std::optional<TimedCommand> parseTimedCommand(std::string_view line, int lineNumber, std::string& error) {
    // Cleared first, because no command with an empty error is how the caller recognises a blank
    // or comment line.
    error.clear();
    std::vector<std::string> words = splitConsoleWords(line);
    if (words.empty() || words[0].starts_with("#")) return std::nullopt;
    double at = 0;
    std::string why;
    if (!parseFloatArg(words[0], 0, 1e9, at, why)) {
        error = "line " + std::to_string(lineNumber) + ": the time " + why +
                " (expected SECONDS COMMAND ARGS...)";
        return std::nullopt;
    }
    if (words.size() < 2) {
        error = "line " + std::to_string(lineNumber) + ": no command after the time";
        return std::nullopt;
    }
    words.erase(words.begin());
    return TimedCommand{at, std::move(words), lineNumber};
}

ConsoleScript parseConsoleScript(std::string_view text) {
    ConsoleScript script;
    int lineNumber = 0;
    std::size_t pos = 0;
    // Equality is let in so the text after the last newline counts as a line; when the text ends
    // in a newline that is a blank line, which adds nothing.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber;
        std::string error;
        if (auto cmd = parseTimedCommand(text.substr(pos, end - pos), lineNumber, error))
            script.commands.push_back(std::move(*cmd));
        else if (!error.empty())
            script.errors.push_back(std::move(error));
        pos = end + 1;
    }
    // Commands with equal times keep their file order; a plain sort could swap them.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const TimedCommand& a, const TimedCommand& b) { return a.at < b.at; });
    return script;
}

void Console::add(std::string name, std::string usage, Handler handler) {
    commands_.push_back({std::move(name), std::move(usage), std::move(handler)});
}

bool Console::execute(std::string_view line) { return execute(splitConsoleWords(line)); }

bool Console::execute(const std::vector<std::string>& words) {
    if (words.empty()) return true;
    // The first match wins, so a second command added under the same name is not reached.
    auto it = std::find_if(commands_.begin(), commands_.end(),
                           [&](const Command& c) { return c.name == words[0]; });
    if (it == commands_.end()) {
        ++failures_;
        Log::error("unknown console command '" + words[0] + "' (try 'help')");
        return false;
    }
    Args args(words.begin() + 1, words.end());
    std::string out, error;
    bool ok = false;
    // A throwing handler counts as a failed one: ok is still false, and the exception's text
    // replaces any error it had set.
    try {
        ok = it->handler(args, out, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!ok) {
        ++failures_;
        Log::error(words[0] + ": " + (error.empty() ? "failed" : error) + " (usage: " + it->usage + ")");
        return false;
    }
    if (!out.empty()) {
        if (output_)
            output_(out);
        else {
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
    }
    return true;
}

std::string Console::usage() const {
    std::string text;
    for (auto& c : commands_)
        text += "  " + c.usage + "\n";
    return text;
}

} // namespace gw
