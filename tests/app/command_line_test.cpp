// The command line and the console's bad input: a clear message, nothing run.
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "platform/core/Console.h"
#include "scenes/BuildList.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

TEST(CommandLineTest, GoodOptionsParse) {
    auto p = parseCommandLine({"--headless", "--data-dir", "/tmp/x", "--seed", "9", "--dt", "0.02",
                               "--frames", "10", "--autoplay", "1,3-4"});
    // Stops the test on a parse error, because the seed and frame count are dereferenced below and
    // may hold no value then.
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.dataDir, "/tmp/x");
    EXPECT_EQ(*p.options.seed, 9u);
    EXPECT_FLOAT_EQ(p.options.dt, 0.02f);
    EXPECT_EQ(*p.options.frames, 10u);
    // Commas separate entries and a range includes both ends, so "1,3-4" gives 1, 3 and 4.
    EXPECT_EQ(p.options.autoplayLevels, (std::vector<int>{1, 3, 4}));
    EXPECT_FALSE(p.options.autoplayLoop);
    // Without a list, --autoplay selects ten levels.
    EXPECT_EQ(parseCommandLine({"--autoplay"}).options.autoplayLevels.size(), 10u);
    // The loop is given a time limit because --loop without --seconds or --frames is refused, as
    // the table in the next test shows.
    auto loop = parseCommandLine({"--autoplay", "1-10", "--loop", "--seconds", "7200"});
    ASSERT_TRUE(loop.error.empty()) << loop.error;
    EXPECT_TRUE(loop.options.autoplayLoop);
    EXPECT_EQ(loop.options.autoplayLevels.size(), 10u);
    auto window = parseCommandLine({"--window", "800x600", "--fullscreen"});
    ASSERT_TRUE(window.error.empty()) << window.error;
    EXPECT_EQ(*window.options.windowWidth, 800);
    EXPECT_EQ(*window.options.windowHeight, 600);
    EXPECT_TRUE(window.options.fullscreen);
    // 2 is the highest scene index accepted; 3 is refused below as outside 0..2.
    EXPECT_EQ(parseCommandLine({"--headless", "--scene", "2"}).options.startScene, 2);
    EXPECT_EQ(scenes::buildList().size(), static_cast<std::size_t>(scenes::kSceneCount));
}

// Each case gives a fragment of the expected message, so the wording around it can change without
// breaking the test.
TEST(CommandLineTest, BadOptionsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The cases cover missing values, values out of range, malformed values and options that
    // exclude or require one another. "--data-dir --headless" shows that a following option is not
    // swallowed as the folder, and "5-2" that a range may not run backwards.
    for (const Case& c : {Case{{"--bogus"}, "unknown option '--bogus'"},
                          Case{{"--seed"}, "--seed needs"},
                          Case{{"--seed", "-1"}, "outside"},
                          Case{{"--seed", "x"}, "not a whole number"},
                          Case{{"--dt", "0"}, "outside"},
                          Case{{"--dt", "nan"}, "not a number"},
                          Case{{"--frames", "0"}, "outside"},
                          Case{{"--seconds", "1", "--frames", "2"}, "not both"},
                          Case{{"--autoplay", "0-3"}, "bad level list"},
                          Case{{"--autoplay", "5-2"}, "bad level list"},
                          Case{{"--screenshot", "a.png"}, "needs --at"},
                          Case{{"--data-dir"}, "needs a folder"},
                          Case{{"--data-dir", "--headless"}, "needs a folder"},
                          Case{{"--loop", "--frames", "9"}, "--loop goes with --autoplay"},
                          Case{{"--autoplay", "--loop"}, "--loop needs --seconds or --frames"},
                          Case{{"--window", "0x0"}, "bad size '0x0'"},
                          Case{{"--window", "abc"}, "bad size 'abc'"},
                          Case{{"--window", "800x"}, "bad size"},
                          Case{{"--window", "319x240"}, "bad size"},
                          Case{{"--window", "800x600x2"}, "bad size"},
                          Case{{"--window"}, "--window needs a size"},
                          Case{{"--headless", "--fullscreen"}, "are for the window"},
                          Case{{"--scene", "3"}, "outside 0..2"},
                          Case{{"--scene"}, "--scene needs"},
                          Case{{"--scene", "2", "--autoplay"}, "--scene goes without"},
                          Case{{"--scene", "1", "--replay", "r.rec"}, "--scene goes without"}}) {
        auto p = parseCommandLine(c.args);
        // Arguments that are wrongly accepted fail here as well, since an empty error contains
        // none of the fragments.
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
}

TEST(ConsoleScriptTest, LinesParseAndBadLinesAreReportedWithTheirNumber) {
    ConsoleScript s =
        parseConsoleScript("# comment\n\n2 status\n0.5 key escape\nsoon quit\n3\n1 set \"a b\" 7\n");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].words, (std::vector<std::string>{"key", "escape"}));
    // Quotes keep "a b" together as one word and are themselves dropped.
    EXPECT_EQ(s.commands[1].words, (std::vector<std::string>{"set", "a b", "7"}));
    EXPECT_EQ(s.commands[2].lineNumber, 3);
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_NE(s.errors[0].find("line 5"), std::string::npos);
    EXPECT_NE(s.errors[1].find("line 6: no command"), std::string::npos);
}

TEST(ConsoleTest, UnknownCommandsAndBadArgumentsFailWithOneLine) {
    test::LogCapture log;
    Console console;
    std::vector<std::string> out;
    console.setOutput([&](std::string_view s) { out.emplace_back(s); });
    console.add("echo", "echo N", [](const Console::Args& a, std::string& o, std::string& e) {
        long long n = 0;
        // The count is tested first, so a[0] is read only when there is exactly one argument. If
        // parseIntArg has already put a reason in e, that is kept; "needs N" fills in only when e
        // is empty.
        if (a.size() != 1 || !parseIntArg(a[0], 0, 9, n, e))
            return e.empty() ? (e = "needs N", false) : false;
        o = std::to_string(n);
        return true;
    });
    EXPECT_TRUE(console.execute("echo 4"));
    // The number is well formed but above the limit of 9, so the handler fails and the console
    // logs the reason together with the usage text given to add().
    EXPECT_FALSE(console.execute("echo 12"));
    EXPECT_FALSE(console.execute("nope"));
    // Only the successful call reaches the output; the two failures go to the log, one error each.
    EXPECT_EQ(out, (std::vector<std::string>{"4"}));
    // A command that fails and a name that is not registered both count as failures.
    EXPECT_EQ(console.failures(), 2);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_TRUE(log.contains("echo: 12 is outside 0..9 (usage: echo N)"));
    EXPECT_TRUE(log.contains("unknown console command 'nope'"));
}

} // namespace
} // namespace gw::app
