// The bot plays all ten levels round after round for two simulated hours (GW_SOAK_SECONDS changes the
// span): every round is won, no error is logged, and resident memory after the first round grows by at
// most 1 MB to the end. Registered in Release builds only (a Debug build plays about ten times slower).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

struct Round {
    int loop = 0;
    long rssKb = -1;
    bool won = false;
};

double soakSeconds() {
    const char* text = std::getenv("GW_SOAK_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 2 * 3600.0;
}

TEST(SoakTest, TwoHoursOfRoundsWinEveryLevelWithoutGrowingOrErrors) {
    // Only the error lines are kept: a log kept whole would itself grow the memory under watch.
    std::vector<std::string> errors;
    Log::Sink previous = Log::setSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    std::vector<Round> rounds;
    rounds.reserve(256);
    int exitCode = -1;
    {
        SoundManager::applicationIsQuitting = false; // a new process as far as the service knows
        LaunchOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = test::freshTempDir("soak");
        o.autoplay = true;
        for (int level = 1; level <= 10; ++level)
            o.autoplayLevels.push_back(level);
        o.autoplayLoop = true;
        o.seconds = soakSeconds();
        GameApp app(o);
        app.console().setOutput([](std::string_view) {});
        app.setAutoplayOutput([&](std::string_view line) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || !j.contains("loop")) return;
            std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
            rounds.push_back({j["loop"].get<int>(), j["rssKb"].is_number() ? j["rssKb"].get<long>() : -1L,
                              j["won"].get<bool>()});
        });
        exitCode = app.run();
    }
    Log::setSink(std::move(previous));

    EXPECT_EQ(exitCode, 0);
    for (const std::string& e : errors)
        ADD_FAILURE() << "error logged: " << e;
    ASSERT_GE(rounds.size(), 2u) << "a soak needs two rounds at least";
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        EXPECT_EQ(rounds[i].loop, static_cast<int>(i + 1));
        EXPECT_TRUE(rounds[i].won) << "round " << rounds[i].loop;
        EXPECT_GT(rounds[i].rssKb, 0) << "round " << rounds[i].loop;
    }
    EXPECT_LE(rounds.back().rssKb - rounds.front().rssKb, 1024)
        << "resident memory " << rounds.front().rssKb << " kB after the first round, " << rounds.back().rssKb
        << " kB after round " << rounds.back().loop;
}

} // namespace
} // namespace gw::app
