// The front end played through the game's own console, as a player would, from a fresh data folder:
// consent, the menu, a level started, and a later launch with the same folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

class WalkThroughTest : public ::testing::Test {
  protected:
    // One launch of the game on `dir`, up to its first frame.
    void launch(const std::string& dir) {
        app.reset();
        SoundManager::applicationIsQuitting = false; // a new process, as far as the service knows
        SoundManager::_instance.reset();
        app::LaunchOptions options;
        options.headless = true;
        options.dataDir = dir;
        options.seed = 11;
        app = std::make_unique<app::GameApp>(options);
        app->console().setOutput([this](std::string_view line) { output = std::string(line); });
        app->engine().loadSceneNow(0);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->engine().step(1.0f / 60.0f);
    }
    void run(std::string_view line) {
        EXPECT_TRUE(app->console().execute(line)) << line << "\n" << log.dump();
    }
    nlohmann::json ui() {
        run("ui");
        return nlohmann::json::parse(output);
    }
    std::string sceneName() { return app->engine().activeScene().name(); }
    Object& find(std::string_view name) { return require(app->engine().activeScene().find(name, true)); }
    bool locked(int level) { return find(std::to_string(level)).transform().child(0).object().activeSelf(); }
    SettingsStore& store() { return app->engine().system<SettingsSystem>().store(); }
    void quit() {
        run("quit");
        store().save();
    }

    LogCapture log;
    std::unique_ptr<app::GameApp> app;
    std::string output;
};

TEST_F(WalkThroughTest, ConsentMenuAndALevelThenALaterLaunch) {
    const std::string dir = freshTempDir("frontend_walkthrough");
    launch(dir);
    frames(300); // five seconds: the consent screen waits
    EXPECT_EQ(sceneName(), "Start");
    run("button OnClickContinueButton");
    frames(2);
    ASSERT_EQ(sceneName(), "MainMenu");
    nlohmann::json shown = ui();
    EXPECT_NE(
        std::find_if(shown["texts"].begin(), shown["texts"].end(),
                     [](const nlohmann::json& t) { return t["object"] == "CoinsText" && t["text"] == "0"; }),
        shown["texts"].end())
        << shown.dump();
    for (int level = 1; level <= 10; ++level)
        EXPECT_EQ(locked(level), level > 1) << level;

    EXPECT_FALSE(app->console().execute("button Next")); // the level panel is not up yet
    EXPECT_FALSE(app->console().execute("click NoSuchButton"));
    // The status line names the menu's panels as they come up, as it does the HUD's.
    const auto panels = [this] {
        run("status");
        return nlohmann::json::parse(output)["panels"];
    };
    EXPECT_EQ(panels(), nlohmann::json::array({"MainMenuPanel"}));
    run("button play");
    EXPECT_EQ(panels(), nlohmann::json::array({"ItemSelectionPanel"}));
    run("button goToLevelMenu");
    EXPECT_EQ(panels(), nlohmann::json::array({"ItemSelectionPanel", "LevelSelectionPanel"}));
    run("click 1");
    run("button Next");
    for (int i = 0; i < 1200 && app->engine().activeScene().buildIndex() != 2; ++i)
        frames(1);
    EXPECT_EQ(app->engine().activeScene().buildIndex(), 2);
    EXPECT_EQ(store().getInt(kLevelNo), 1);
    EXPECT_EQ(store().getInt(kAamda), 1);
    quit();

    // The same data folder: consent is remembered and the menu comes up at once.
    launch(dir);
    frames(1);
    EXPECT_EQ(sceneName(), "MainMenu");
    run("set totallevels 12");
    app->engine().loadScene(1);
    frames(2);
    EXPECT_EQ(store().getInt(kTotalLevels), 10);
    for (int level = 1; level <= 10; ++level)
        EXPECT_FALSE(locked(level)) << level;
    run("button play");
    EXPECT_EQ(store().getInt(kAamda), 1);
    quit();
    EXPECT_EQ(store().getInt(kAamda, -1), 0);
}

} // namespace
} // namespace gw::test
