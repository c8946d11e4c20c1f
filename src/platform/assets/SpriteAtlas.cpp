/*
 * Turns a JSON index and the PNG it names into sprite rectangles plus RGBA pixels. loadSpriteAtlas
 * reads the index, has parseSpriteAtlas check it, then decodes the image and compares its size
 * with the index. The parser touches no files and logs nothing; it stops at the first fault and
 * returns it as text, to which the loader adds the path. checkerPixels stands apart and makes a
 * test pattern without any file.
 */
#include "platform/assets/SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include "platform/assets/PixelImage.h"
#include "platform/core/Log.h"

namespace gw {

// Exact, case-sensitive match by linear scan. The pointer refers to the atlas's own entry, so it
// must not outlive the atlas.
const SpriteRect* SpriteAtlas::find(std::string_view name) const {
    for (const auto& [n, rect] : sprites)
        if (n == name) return &rect;
    return nullptr;
}

namespace {

// Accepts whole numbers from 0 to kMaxImageSide and writes out only on success. A value written as
// 2.0 is refused, since JSON parsing stores it as floating point.
bool readInt(const nlohmann::json& object, const char* key, int& out, std::string& error,
             const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        error = where + ": \"" + key + "\" is missing or not a whole number";
        return false;
    }
    // Read wide first, so 5000000000 fails the range test instead of being cut down to some valid
    // int.
    const auto value = it->get<long long>();
    if (value < 0 || value > kMaxImageSide) {
        error = where + ": \"" + key + "\" is out of range";
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

std::optional<SpriteAtlas> parseSpriteAtlas(std::string_view text, std::string& error) {
    // The false turns exceptions off; broken text comes back as a discarded value, tested next.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    SpriteAtlas atlas;
    const auto image = json.find("image");
    if (image == json.end() || !image->is_string() || image->get<std::string>().empty()) {
        error = "\"image\" is missing or not a file name";
        return std::nullopt;
    }
    atlas.image = image->get<std::string>();
    // The atlas size has to be known before the loop, which checks each rectangle against it.
    if (!readInt(json, "width", atlas.width, error, "atlas") ||
        !readInt(json, "height", atlas.height, error, "atlas"))
        return std::nullopt;
    const auto sprites = json.find("sprites");
    if (sprites == json.end() || !sprites->is_array()) {
        error = "\"sprites\" is missing or not a list";
        return std::nullopt;
    }
    for (const nlohmann::json& entry : *sprites) {
        // Each accepted entry is appended and any fault ends the parse, so the count so far is
        // this entry's zero-based position.
        const std::string where = "sprite " + std::to_string(atlas.sprites.size());
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string() ||
            name->get<std::string>().empty()) {
            error = where + ": no name";
            return std::nullopt;
        }
        const std::string label = "sprite \"" + name->get<std::string>() + "\"";
        if (atlas.find(name->get<std::string>())) {
            error = label + " is named twice";
            return std::nullopt;
        }
        SpriteRect r;
        if (!readInt(entry, "x", r.x, error, label) || !readInt(entry, "y", r.y, error, label) ||
            !readInt(entry, "w", r.width, error, label) || !readInt(entry, "h", r.height, error, label))
            return std::nullopt;
        // Touching the far edge is allowed: in a 64 wide atlas, x 48 with width 16 passes, x 49
        // does not. readInt caps both terms, so the sums cannot overflow.
        if (r.width == 0 || r.height == 0 || r.x + r.width > atlas.width || r.y + r.height > atlas.height) {
            error = label + " does not lie inside the " + std::to_string(atlas.width) + "x" +
                    std::to_string(atlas.height) + " image";
            return std::nullopt;
        }
        if (const auto border = entry.find("border"); border != entry.end()) {
            if (!border->is_array() || border->size() != 4) {
                error = label + ": \"border\" is not four numbers";
                return std::nullopt;
            }
            for (int i = 0; i < 4; ++i) {
                const auto& b = (*border)[static_cast<std::size_t>(i)];
                if (!b.is_number_integer() || b.get<long long>() < 0) {
                    error = label + ": \"border\" is not four numbers";
                    return std::nullopt;
                }
                // Clamped while still wide, so the narrowing and the sums below stay within int.
                r.border[i] = static_cast<int>(std::min<long long>(b.get<long long>(), kMaxImageSide));
            }
            // Entries 0 and 2 share the width, 1 and 3 the height. Borders may use up the whole
            // sprite: 8 + 8 on a width of 16 passes.
            if (r.border[0] + r.border[2] > r.width || r.border[1] + r.border[3] > r.height) {
                error = label + ": its border is wider than the sprite";
                return std::nullopt;
            }
        }
        atlas.sprites.emplace_back(name->get<std::string>(), r);
    }
    return atlas;
}

std::optional<LoadedAtlas> loadSpriteAtlas(const std::filesystem::path& indexPath) {
    const auto fail = [&](const std::filesystem::path& file,
                          const std::string& why) -> std::optional<LoadedAtlas> {
        Log::error("sprites: " + file.string() + ": " + why);
        return std::nullopt;
    };
    std::string error;
    const auto bytes = readFileBytes(indexPath, error);
    if (!bytes) return fail(indexPath, error);
    auto index = parseSpriteAtlas({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, error);
    if (!index) return fail(indexPath, error);
    // The image name is resolved against the index's folder, not the working directory.
    const std::filesystem::path imagePath = indexPath.parent_path() / index->image;
    const auto png = readFileBytes(imagePath, error);
    if (!png) return fail(imagePath, error);
    // The overload with an error string does not log, so a failure gives one line, from fail.
    auto pixels = decodePng(*png, error);
    if (!pixels) return fail(imagePath, error);
    // The rectangles were checked against the size the index states; equality here makes those
    // checks hold for the real pixels too.
    if (pixels->width != index->width || pixels->height != index->height)
        return fail(imagePath, "is " + std::to_string(pixels->width) + "x" + std::to_string(pixels->height) +
                                   " pixels where its index says " + std::to_string(index->width) + "x" +
                                   std::to_string(index->height));
    return LoadedAtlas{std::move(*index), std::move(pixels->rgba)};
}

// Opaque magenta and dark grey squares, grey at the top left. With square 2, pixel (2,0) gives 1 +
// 0, odd, so magenta; (2,2) gives 1 + 1, even, so grey. square must not be zero, as it divides.
std::vector<std::uint8_t> checkerPixels(int side, int square) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool odd = ((x / square) + (y / square)) % 2 != 0;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            p[0] = odd ? 255 : 30;
            p[1] = odd ? 0 : 30;
            p[2] = odd ? 255 : 30;
            p[3] = 255;
        }
    return rgba;
}

} // namespace gw
