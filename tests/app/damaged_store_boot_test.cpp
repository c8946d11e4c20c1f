// The game boots past a damaged or unusable settings file: one clear error line, the bad file kept
// aside, and the next boot is clean (never a crash loop).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

namespace fs = std::filesystem;

int bootFor(const std::string& dataDir, int frames) {
    SoundManager::applicationIsQuitting = false;
    LaunchOptions o;
    o.headless = true;
    o.seed = 3;
    o.dataDir = dataDir;
    o.frames = static_cast<std::uint64_t>(frames);
    GameApp app(o);
    app.console().setOutput([](std::string_view) {});
    return app.run();
}

int asideFiles(const std::string& dir) {
    int n = 0;
    for (auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().find(".damaged-") != std::string::npos;
    return n;
}

TEST(DamagedStoreBootTest, DamagedFilesAreMovedAsideAndTheGameStarts) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"zero-filled", std::string(8192, '\0')},
          Case{"garbage header", std::string("not a database at all, just words") + std::string(4000, 'x')},
          Case{"truncated", std::string("SQLite format 3\0", 16) + std::string(80, '\x01')}}) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        std::string dir = test::freshTempDir(std::string("boot-") + c.name);
        std::ofstream(dir + "/prefs.sqlite", std::ios::binary) << c.bytes;
        EXPECT_EQ(bootFor(dir, 30), 0);
        EXPECT_EQ(asideFiles(dir), 1);
        EXPECT_TRUE(log.contains("prefs.sqlite")) << log.dump();
        log.clear();
        EXPECT_EQ(bootFor(dir, 30), 0); // the second boot finds a sound store
        EXPECT_EQ(asideFiles(dir), 1);
        EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    }
}

TEST(DamagedStoreBootTest, AMissingFolderIsCreated) {
    std::string dir = test::freshTempDir("boot-missing") + "/deeper/still";
    EXPECT_EQ(bootFor(dir, 10), 0);
    EXPECT_TRUE(fs::exists(dir + "/prefs.sqlite"));
}

} // namespace
} // namespace gw::app
