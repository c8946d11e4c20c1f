/*
 * Checks which folder is taken as the game's data and how a wrong one is reported. A folder set by
 * call comes first, then GATEWATCH_DATA_DIR, then the search; setting an empty path gives the
 * choice back to the last two. dataFolderProblem() judges the folder in force and answers with an
 * empty string when it will do. Both settings outlast a test, so the fixture clears them after
 * each one.
 */
#include "platform/core/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/EngineFixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

struct DataFolderTest : ::testing::Test {
    void TearDown() override {
        unsetenv("GATEWATCH_DATA_DIR");
        setGameDataFolder({});
    }
};

TEST_F(DataFolderTest, TheBuildTreeFindsTheSourceTreesAssetsOfItsOwnVersion) {
    setGameDataFolder({});
    EXPECT_TRUE(fs::is_directory(gameDataFolder() / "assets")) << gameDataFolder();
    EXPECT_EQ(dataFolderProblem(), "");
}

TEST_F(DataFolderTest, TheEnvironmentOverridesTheSearchAndAssetPathsJoinUnderAssets) {
    setenv("GATEWATCH_DATA_DIR", "/opt/elsewhere", 1);
    setGameDataFolder({});
    EXPECT_EQ(gameDataFolder(), fs::path("/opt/elsewhere"));
    EXPECT_EQ(assetPath("characters/soldier.gltf"),
              fs::path("/opt/elsewhere/assets/characters/soldier.gltf"));
    EXPECT_NE(dataFolderProblem().find("'/opt/elsewhere' (set by GATEWATCH_DATA_DIR), which does not exist"),
              std::string::npos)
        << dataFolderProblem();
    // The variable is still set here, so this also shows that the call beats it.
    setGameDataFolder("/tmp/fixture");
    EXPECT_EQ(gameDataFolder(), fs::path("/tmp/fixture"));
}

TEST_F(DataFolderTest, OnlyAFolderStampedWithThisVersionIsGameData) {
    const std::string version = gameVersion();
    struct Case {
        const char* name;
        const char* stamp; ///< the VERSION file's text; nullptr: no file
        const char* says;  ///< part of the problem; nullptr: no problem
    };
    const std::string crlf = version + "\r\n";
    // Only the first line counts, with the blanks around it dropped.
    const std::string padded = "  " + version + "  \nnotes on the second line\n";
    // The right version is a prefix of this one, as 1.2 is of 1.2.1, so comparing only the
    // beginnings would let it pass.
    const std::string newer = version + ".1\n";
    for (const Case& c :
         {Case{"plain", version.c_str(), nullptr}, Case{"crlf and padding", crlf.c_str(), nullptr},
          Case{"padded, more lines", padded.c_str(), nullptr},
          Case{"no stamp", nullptr, "which has no VERSION file"},
          Case{"empty stamp", "", "is version '', this game is"},
          Case{"another version", newer.c_str(), "is version '"}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = test::freshTempDir(std::string("data-") + c.name);
        // A null stamp leaves the file out, while "" writes an empty one; the two are reported
        // differently. The temporary stream closes with the statement, so the text is written
        // before the folder is judged.
        if (c.stamp) std::ofstream(folder + "/VERSION", std::ios::binary) << c.stamp;
        setGameDataFolder(folder);
        const std::string problem = dataFolderProblem();
        if (!c.says) {
            EXPECT_EQ(problem, "");
            continue;
        }
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_NE(problem.find("'" + folder + "'"), std::string::npos) << problem; // says where it looked
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;               // one line
    }
    // This path exists and even holds the right version, but it is a plain file.
    const std::string file = test::freshTempDir("data-not-a-folder") + "/VERSION";
    std::ofstream(file) << version;
    setGameDataFolder(file);
    EXPECT_NE(dataFolderProblem().find("which is not a folder"), std::string::npos) << dataFolderProblem();
}

} // namespace
} // namespace gw
