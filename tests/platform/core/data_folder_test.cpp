#include "platform/core/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gw {
namespace {

struct DataFolderTest : ::testing::Test {
    void TearDown() override {
        unsetenv("GATEWATCH_DATA_DIR");
        setGameDataFolder({});
    }
};

TEST_F(DataFolderTest, TheBuildTreeFindsTheSourceTreesAssets) {
    setGameDataFolder({});
    EXPECT_TRUE(std::filesystem::is_directory(gameDataFolder() / "assets")) << gameDataFolder();
}

TEST_F(DataFolderTest, TheEnvironmentOverridesTheSearchAndAssetPathsJoinUnderAssets) {
    setenv("GATEWATCH_DATA_DIR", "/opt/elsewhere", 1);
    setGameDataFolder({});
    EXPECT_EQ(gameDataFolder(), std::filesystem::path("/opt/elsewhere"));
    EXPECT_EQ(assetPath("characters/soldier.gltf"),
              std::filesystem::path("/opt/elsewhere/assets/characters/soldier.gltf"));
    setGameDataFolder("/tmp/fixture");
    EXPECT_EQ(gameDataFolder(), std::filesystem::path("/tmp/fixture"));
}

} // namespace
} // namespace gw
