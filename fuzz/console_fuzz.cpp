// Fuzzes the --exec file parser and the console's command dispatch with arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Console.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the silent log sink is installed on the first
    // input only.
    static bool quiet = (gw::Log::setSink([](gw::LogLevel, std::string_view) {}), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    gw::ConsoleScript script = gw::parseConsoleScript(text);
    gw::Console console;
    console.setOutput([](std::string_view) {});
    console.add("set", "set KEY VALUE", [](const gw::Console::Args& a, std::string&, std::string& e) {
        long long n = 0;
        // The value goes through the integer parser, but a failure there does not fail the
        // command; only a wrong argument count does.
        return a.size() == 2 && (gw::parseIntArg(a[1], INT32_MIN, INT32_MAX, n, e) || true);
    });
    console.add("timescale", "timescale V", [](const gw::Console::Args& a, std::string&, std::string& e) {
        double v = 0;
        return a.size() == 1 && gw::parseFloatArg(a[0], 0, 100, v, e);
    });
    // Runs the commands back to back in script order, without waiting for their times.
    for (const gw::TimedCommand& c : script.commands)
        console.execute(c.words);
    return 0;
}
