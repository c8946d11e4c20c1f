// Faults a player could reach, each played through the console from the menu: a companion's death is
// never a kill, a won level can no longer be lost, and nothing starts past the last level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

class LevelFaultsTest : public ::testing::Test {
  protected:
    void launch(int level, int totalLevels) {
        app.reset();
        SoundManager::applicationIsQuitting = false;
        SoundManager::_instance.reset();
        app::LaunchOptions options;
        options.headless = true;
        options.dataDir = freshTempDir("level_faults");
        options.seed = 3;
        app = std::make_unique<app::GameApp>(options);
        app->console().setOutput([this](std::string_view line) { output = std::string(line); });
        app->engine().loadSceneNow(0);
        run("set PolicyAgreed 1");
        run("set totallevels " + std::to_string(totalLevels));
        run("set levelno " + std::to_string(level));
        frames(200); // the splash
        run("button play");
        run("button goToLevelMenu");
        run("button Next");
        frames(60);
        run("button skipObjective");
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->engine().step(1.0f / 60.0f);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60)); }
    void run(std::string_view line) {
        EXPECT_TRUE(app->console().execute(line)) << line << "\n" << log.dump();
    }
    nlohmann::json status() {
        run("status");
        return nlohmann::json::parse(output);
    }
    static bool has(const nlohmann::json& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    LogCapture log;
    std::unique_ptr<app::GameApp> app;
    std::string output;
};

TEST_F(LevelFaultsTest, EachFaultStaysMended) {
    const struct {
        const char* fault;
        int level, totalLevels;
        const char* action;
        float wait;
        int levelPlayed;
        bool success, fail;
    } cases[] = {
        // Shooting level 1's companion used to win the level.
        {"a companion is no kill", 1, 0, "kill Companion", 12, 1, false, false},
        // After a win the clock ran on and, at 0:0, "Level Failed" came over "Level Complete".
        {"a won level cannot fail", 5, 5, "kill enemies 5", 150, 5, true, false},
        // After level 10, Next started an empty level 11 whose clock ran below zero.
        {"nothing past the last level", 11, 10, "", 5, 10, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        launch(c.level, c.totalLevels);
        ASSERT_EQ(status()["sceneName"], "Gameplay");
        EXPECT_EQ(status()["levelno"], c.levelPlayed);
        if (*c.action) run(c.action);
        seconds(c.wait);
        const nlohmann::json s = status();
        EXPECT_EQ(has(s["panels"], "successPanel"), c.success) << s.dump();
        EXPECT_EQ(has(s["panels"], "failPanel"), c.fail) << s.dump();
        EXPECT_EQ(s["clock"].get<std::string>().find('-'), std::string::npos) << s.dump();
        if (c.level == 1) {
            EXPECT_EQ(s["kills"], 0);
        }
    }
}

} // namespace
} // namespace gw::test
