#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>

#include "platform/backend/sdl_gl/Screenshot.h"
#include "support/EngineFixture.h"

namespace gw::gl {
namespace {

TEST(Screenshot, WritesTheBottomFirstRowsTopFirst) {
    // 2 x 3, bottom row red, middle green, top blue (as OpenGL reads them back).
    std::vector<std::uint8_t> rgba;
    const std::uint8_t rows[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (const auto& row : rows)
        for (int x = 0; x < 2; ++x)
            rgba.insert(rgba.end(), row, row + 4);
    const std::string path = test::freshTempDir("screenshot") + "/shot.png";
    std::string error;
    ASSERT_TRUE(writePng(path, 2, 3, rgba, error)) << error;
    int w = 0, h = 0, n = 0;
    std::uint8_t* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(png[2], 255);               // the file's first row is the top: blue
    EXPECT_EQ(png[(2 * 2) * 4 + 0], 255); // its last row the bottom: red
    stbi_image_free(png);
}

TEST(Screenshot, RefusesAWrongSizeOrAnUnwritablePath) {
    std::string error;
    EXPECT_FALSE(writePng("/tmp/never.png", 4, 4, std::vector<std::uint8_t>(10), error));
    EXPECT_NE(error.find("not a 4x4"), std::string::npos);
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", 1, 1, std::vector<std::uint8_t>(4), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}

} // namespace
} // namespace gw::gl
