/*
 * Feeds sprite indexes to the parser as text and to the loader as files, and checks both what is
 * read and how a bad one is refused. The parser hands its reason back through an error string,
 * while the loader reports to the log, so the loading test captures the log. A small valid index
 * is shared: the first test parses it from memory, and the loading test writes it to a temporary
 * folder. The last two tests load the shipped atlases and compare pixels of the checker pattern.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/assets/SpriteAtlas.h"
#include "platform/core/DataFolder.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

constexpr const char* kIndex = R"({"image": "a.png", "width": 8, "height": 4, "sprites": [
    {"name": "dot", "x": 0, "y": 0, "w": 4, "h": 4},
    {"name": "face", "x": 4, "y": 0, "w": 4, "h": 4, "border": [1, 2, 1, 0]}]})";

TEST(SpriteAtlas, ReadsRectanglesAndBordersInOrder) {
    std::string error;
    const auto atlas = parseSpriteAtlas(kIndex, error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(atlas->image, "a.png");
    ASSERT_EQ(atlas->sprites.size(), 2u);
    EXPECT_EQ(atlas->sprites[0].first, "dot");
    const SpriteRect* face = atlas->find("face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->x, 4);
    EXPECT_EQ(face->border[1], 2);
    EXPECT_TRUE(face->sliced());
    EXPECT_FALSE(atlas->find("dot")->sliced());
    EXPECT_EQ(atlas->find("none"), nullptr);
}

TEST(SpriteAtlas, RefusesABadIndexSayingWhy) {
    // Left open inside the sprite list, so a case built on it closes the list and the object
    // itself. A sprite at x 6 with width 4 would end at 10 in an image 8 wide, and borders of 3
    // and 2 take 5 across a sprite 4 wide.
    const std::string head = R"({"image": "a.png", "width": 8, "height": 4, "sprites": [)";
    const struct {
        std::string json;
        const char* reason;
    } cases[] = {
        {"not json", "not a JSON object"},
        {R"({"width": 8, "height": 4, "sprites": []})", "\"image\""},
        {R"({"image": "a.png", "width": -1, "height": 4, "sprites": []})", "\"width\""},
        {R"({"image": "a.png", "width": 8, "height": 4})", "\"sprites\""},
        {head + R"({"x": 0, "y": 0, "w": 1, "h": 1}]})", "no name"},
        {head + R"({"name": "a", "x": 0, "y": 0, "w": 1}]})", "\"h\""},
        {head + R"({"name": "a", "x": 6, "y": 0, "w": 4, "h": 4}]})", "inside"},
        {head + R"({"name": "a", "x": 0, "y": 0, "w": 0, "h": 4}]})", "inside"},
        {head + R"({"name": "a", "x": 0, "y": 0, "w": 4, "h": 4, "border": [3, 0, 2, 0]}]})", "wider"},
        {head + R"({"name": "a", "x": 0, "y": 0, "w": 4, "h": 4, "border": [1, 1]}]})", "four"},
        {head +
             R"({"name": "a", "x": 0, "y": 0, "w": 1, "h": 1}, {"name": "a", "x": 1, "y": 0, "w": 1, "h": 1}]})",
         "twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSpriteAtlas(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(SpriteAtlas, LoadingNamesTheFileAtFaultInOneLine) {
    const std::string dir = freshTempDir("sprite-atlas");
    std::ofstream(dir + "/index.json") << kIndex;
    LogCapture log;
    EXPECT_FALSE(loadSpriteAtlas(dir + "/index.json")); // its image is missing
    EXPECT_FALSE(loadSpriteAtlas(dir + "/absent.json"));
    // Now the image exists but can't be decoded, so the same index fails for another reason and
    // adds a third line.
    std::ofstream(dir + "/a.png") << "not a png";
    EXPECT_FALSE(loadSpriteAtlas(dir + "/index.json"));
    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_NE(log.errors()[0].find(dir + "/a.png"), std::string::npos);
    EXPECT_NE(log.errors()[1].find("absent.json"), std::string::npos);
    EXPECT_NE(log.errors()[2].find("not a PNG"), std::string::npos);
}

TEST(SpriteAtlas, TheGameAtlasesLoadWithTheImageSizesTheirIndexesGive) {
    for (const char* index : {"sprites/ui.json", "sprites/effects.json"}) {
        const auto atlas = loadSpriteAtlas(assetPath(index));
        ASSERT_TRUE(atlas) << index;
        EXPECT_FALSE(atlas->index.sprites.empty());
    }
}

TEST(SpriteAtlas, TheCheckerAlternatesItsSquares) {
    const std::vector<std::uint8_t> c = checkerPixels(16, 8);
    ASSERT_EQ(c.size(), 16u * 16u * 4u);
    // A pixel takes four bytes: offset 32 is pixel (8, 0), one square to the right, and offset 544
    // is pixel (8, 8), one right and one down.
    EXPECT_NE(c[0], c[8 * 4]);            // across one square
    EXPECT_EQ(c[0], c[(8 * 16 + 8) * 4]); // diagonally the same
    EXPECT_EQ(c[3], 255);
}

} // namespace
} // namespace gw::test
