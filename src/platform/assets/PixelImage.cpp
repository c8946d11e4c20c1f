/*
 * Reads whole files into memory and decodes PNG bytes to RGBA through stb_image. loadPng chains
 * the two steps; the decodePng that takes a name only adds logging around the one that fills an
 * error string, where the checks are. Pixels are decoded only after signature, length and
 * dimensions have passed.
 */
#include "platform/assets/PixelImage.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include "platform/core/Log.h"

namespace gw {

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                       std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = std::filesystem::exists(path, ec) ? "not a file" : "no such file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

std::optional<PixelImage> decodePng(std::span<const std::uint8_t> bytes, std::string_view name) {
    std::string error;
    // A std::string variable picks the overload with the error reference, so this does not call
    // itself.
    auto image = decodePng(bytes, error);
    if (!image) Log::error("assets: " + std::string(name) + ": " + error);
    return image;
}

std::optional<PixelImage> decodePng(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto fail = [&](std::string why) -> std::optional<PixelImage> {
        error = std::move(why);
        return std::nullopt;
    };
    // stb_image reads other formats too, so this signature is what limits the input to PNG.
    constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        return fail("not a PNG image");
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return fail("too large");
    int w = 0, h = 0, channels = 0;
    const int length = static_cast<int>(bytes.size());
    // Gets the dimensions without decoding pixels, so an oversized image is refused before its
    // buffer exists; the largest accepted takes 8192 x 8192 x 4 = 268435456 bytes.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels))
        return fail(std::string("damaged PNG (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return fail("image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large");
    // The final 4 forces RGBA output; channels still receives the file's own count.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!pixels) return fail(std::string("damaged PNG (") + stbi_failure_reason() + ")");
    PixelImage image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

std::optional<PixelImage> loadPng(const std::filesystem::path& path) {
    std::string error;
    const auto bytes = readFileBytes(path, error);
    if (!bytes) {
        Log::error("assets: " + path.string() + ": " + error);
        return std::nullopt;
    }
    return decodePng(*bytes, path.string());
}

} // namespace gw
