/*
 * Turns the program's arguments into a LaunchOptions or one error message, and changes nothing but
 * its result. parseCommandLine walks the list once, left to right; an option that takes a value
 * also consumes the next argument, and number ranges are left to parseIntArg and parseFloatArg.
 * Rules between options wait until the loop is done, so their order on the line makes no
 * difference. The level list and the window size have parsers of their own, whose messages get the
 * option's name put in front.
 */
#include "CommandLine.h"

#include "common/GameNumbers.h"
#include "platform/core/Console.h"
#include "scenes/BuildList.h"

namespace gw::app {

// Separate from the option chain in parseCommandLine: an option or range changed there has to be
// changed here by hand.
const char* usageText() {
    return "usage: gatewatch [options]\n"
           "  (no options)              open the game in a window, starting at scene 0\n"
           "  --headless                no window, no sound device, fixed time step\n"
           "  --scene N                 go straight on from scene 0 to scene N (2 is the city), no menus\n"
           "  --data-dir DIR            where the settings store lives (default: XDG data folder)\n"
           "  --seed N                  random seed (default: from the clock)\n"
           "  --dt SECONDS              headless frame time (default 0.016667)\n"
           "  --seconds S | --frames N  stop after this much real (simulated) time or frames\n"
           "  --exec FILE               console commands with times, \"AT COMMAND ARGS...\" a line\n"
           "  --autoplay [LEVELS]       the bot plays, e.g. --autoplay 1-10 (default all)\n"
           "  --loop                    with --autoplay: play the levels again until --seconds/--frames,\n"
           "                            one JSON line (loop, resident memory, won) after each round\n"
           "  --screenshot FILE --at S  window build: save a PNG of the frame at S seconds\n"
           "  --window WxH              window build: open a window of this size (remembered)\n"
           "  --fullscreen              window build: open full screen (remembered; F11 switches)\n"
           "  --trace FILE              one JSON line per game event\n"
           "  --record FILE             record the inputs of the run\n"
           "  --replay FILE             play recorded inputs back headless and print the hash\n"
           "  --version                 print the version and exit\n"
           "  --help                    this text\n";
}

// Keeps the order and the duplicates as written: "3,1-2,3" gives 3, 1, 2, 3. On failure `out` may
// already hold the parts before the bad one, so use it only after true.
bool parseLevelList(const std::string& text, std::vector<int>& out, std::string& error) {
    out.clear();
    std::size_t pos = 0;
    // With <= an empty part still reaches parseIntArg: "1," has size 2 and leaves pos at 2, so the
    // end after the comma is read as a part too instead of being passed over.
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        std::size_t dash = part.find('-');
        long long a = 0, b = 0;
        std::string e;
        // A part without a dash is a range of one: b = a makes "7" run from 7 to 7.
        bool ok = dash == std::string::npos ? parseIntArg(part, 1, kLevelCount, a, e) && (b = a, true)
                                            : parseIntArg(part.substr(0, dash), 1, kLevelCount, a, e) &&
                                                  parseIntArg(part.substr(dash + 1), 1, kLevelCount, b, e);
        if (!ok || b < a) {
            error = "bad level list '" + text + "' (levels 1..10, e.g. 1-10 or 1,3,5-7)";
            return false;
        }
        for (long long l = a; l <= b; ++l)
            out.push_back(static_cast<int>(l));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return !out.empty();
}

// Writes width and height only when both numbers are good, so a failed call leaves the caller's
// values alone.
bool parseWindowSize(const std::string& text, int& width, int& height, std::string& error) {
    const std::size_t x = text.find('x');
    long long w = 0, h = 0;
    std::string e;
    // The npos test has to come first: npos + 1 wraps to 0, so without it "800" would be read
    // whole both times and pass as 800x800.
    if (x == std::string::npos || !parseIntArg(text.substr(0, x), 320, 16384, w, e) ||
        !parseIntArg(text.substr(x + 1), 240, 16384, h, e)) {
        error = "bad size '" + text + "' (WIDTHxHEIGHT, from 320x240 to 16384x16384, e.g. 1280x720)";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Expects the arguments without the program's name, since the first one is already matched as an
// option. The first error ends the parse; --help and --version only set a flag, so a bad option
// after them is still reported.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    LaunchOptions& o = result.options;
    // Returns a copy of the result with whatever options were read so far; use them only when the
    // error is empty.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on only when it takes the value. A following option counts as a missing value:
        // "--trace --headless" fails for want of a file. A single dash passes, so "-5" reaches the
        // number parser and its range check.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) return false;
            out = args[++i];
            return true;
        };
        std::string v, e;
        if (a == "--help" || a == "-h") {
            result.help = true;
        } else if (a == "--version") {
            result.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            long long n = 0;
            if (!value(v)) return fail("--scene needs a scene number");
            const long long last = static_cast<long long>(scenes::kSceneCount) - 1;
            if (!parseIntArg(v, 0, last, n, e)) return fail("--scene: " + e);
            o.startScene = static_cast<int>(n);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return fail("--data-dir needs a folder");
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v)) return fail("--seed needs a number");
            // The option holds 64 bits, but the command line takes only 0 to 2^32 - 1.
            if (!parseIntArg(v, 0, 4294967295LL, n, e)) return fail("--seed: " + e);
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--dt") {
            double d = 0;
            if (!value(v)) return fail("--dt needs seconds");
            if (!parseFloatArg(v, 0.001, 0.1, d, e)) return fail("--dt: " + e);
            o.dt = static_cast<float>(d);
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v)) return fail("--seconds needs seconds");
            if (!parseFloatArg(v, 0.001, 1e7, d, e)) return fail("--seconds: " + e);
            o.seconds = d;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return fail("--frames needs a count");
            if (!parseIntArg(v, 1, 1000000000LL, n, e)) return fail("--frames: " + e);
            o.frames = static_cast<std::uint64_t>(n);
        } else if (a == "--exec") {
            if (!value(o.execFile)) return fail("--exec needs a file");
        } else if (a == "--autoplay") {
            o.autoplay = true;
            // The list is optional, so value() with its failure does not fit: "--autoplay --loop"
            // takes all levels, while a next word without "--" must be a valid list.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                if (!parseLevelList(args[++i], o.autoplayLevels, e)) return fail("--autoplay: " + e);
            } else {
                for (int l = 1; l <= kLevelCount; ++l)
                    o.autoplayLevels.push_back(l);
            }
        } else if (a == "--loop") {
            o.autoplayLoop = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return fail("--screenshot needs a file");
        } else if (a == "--at") {
            double d = 0;
            if (!value(v)) return fail("--at needs seconds");
            // 0 is a valid time; the checks after the loop ask whether the optional holds a value,
            // so "--at 0" counts as given.
            if (!parseFloatArg(v, 0, 1e7, d, e)) return fail("--at: " + e);
            o.screenshotAt = d;
        } else if (a == "--window") {
            int w = 0, h = 0;
            if (!value(v)) return fail("--window needs a size, e.g. 1280x720");
            if (!parseWindowSize(v, w, h, e)) return fail("--window: " + e);
            // The two are set together, which lets the headless check below look at the width
            // alone.
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return fail("--trace needs a file");
        } else if (a == "--record") {
            if (!value(o.recordFile)) return fail("--record needs a file");
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return fail("--replay needs a file");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    if (o.seconds && o.frames) return fail("give --seconds or --frames, not both");
    if (o.autoplayLoop && !o.autoplay) return fail("--loop goes with --autoplay");
    if (o.autoplayLoop && !o.seconds && !o.frames) return fail("--loop needs --seconds or --frames to end");
    if (o.screenshotAt && o.screenshotFile.empty()) return fail("--at goes with --screenshot");
    if (!o.screenshotFile.empty() && !o.screenshotAt) return fail("--screenshot needs --at S");
    if (!o.replayFile.empty() && !o.recordFile.empty()) return fail("give --record or --replay, not both");
    if (o.headless && (o.windowWidth || o.fullscreen))
        return fail("--window and --fullscreen are for the window");
    // Scene 0 is the default, so "--scene 0" passes here along with --autoplay.
    if (o.startScene != 0 && (o.autoplay || !o.recordFile.empty() || !o.replayFile.empty()))
        return fail("--scene goes without --autoplay, --record and --replay (they start at scene 0)");
    if (!o.replayFile.empty()) o.headless = true;
    return result;
}

} // namespace gw::app
