#pragma once
// Sprite atlases: one PNG holding many pictures, and a JSON index naming each picture's rectangle in
// pixels from the image's top left, with the border a nine-patch keeps unstretched:
//   {"image": "ui.png", "width": 512, "height": 1024,
//    "sprites": [{"name": "button", "x": 2, "y": 2, "w": 64, "h": 64, "border": [20, 20, 20, 20]}, ...]}
// Only the window build reads them (headless runs draw no sprites).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct SpriteRect {
    int x = 0, y = 0, width = 0, height = 0;
    int border[4] = {0, 0, 0, 0}; ///< left, top, right, bottom: kept at their size when stretched
    bool sliced() const { return border[0] || border[1] || border[2] || border[3]; }
};

struct SpriteAtlas {
    std::string image; ///< the PNG's file name, beside the index
    int width = 0, height = 0;
    std::vector<std::pair<std::string, SpriteRect>> sprites; ///< in the index's order, names unique

    const SpriteRect* find(std::string_view name) const;
};

// Reads an index; empty with `error` saying what is wrong (not JSON, a field missing or of the wrong
// kind, a rectangle outside the image, a border wider than its sprite, a name given twice).
std::optional<SpriteAtlas> parseSpriteAtlas(std::string_view json, std::string& error);

// The index and its image's pixels (8-bit RGBA, rows top to bottom, index.width x index.height).
// Kept apart from PixelImage.h, so a file that draws sprites need not see the decoder.
struct LoadedAtlas {
    SpriteAtlas index;
    std::vector<std::uint8_t> rgba;
};

// The index at `indexPath` and its image, whose size must be the one the index gives. Empty after one
// error line naming the file at fault and why.
std::optional<LoadedAtlas> loadSpriteAtlas(const std::filesystem::path& indexPath);

// What stands in for a picture that cannot be read: side x side RGBA pixels, magenta and dark squares
// of `square` pixels.
std::vector<std::uint8_t> checkerPixels(int side = 64, int square = 8);

} // namespace gw
