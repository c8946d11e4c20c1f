#pragma once
// Images the game reads from assets/: PNG files, decoded to 8-bit RGBA, rows top to bottom. Textures of
// the window build and the models' base colours come through here; headless runs decode none.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; ///< width x height x 4 bytes
};

// Largest side accepted, so a damaged or hostile file cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 8192;

// Decodes PNG bytes; `name` is what an error line calls them. Empty (after one error line naming `name`)
// when the bytes are not a PNG the decoder can read or the image is larger than kMaxImageSide.
std::optional<PixelImage> decodePng(std::span<const std::uint8_t> bytes, std::string_view name);
// The same without the log line: empty with `error` saying why.
std::optional<PixelImage> decodePng(std::span<const std::uint8_t> bytes, std::string& error);
// Reads and decodes a PNG file; one error line naming the file when it cannot.
std::optional<PixelImage> loadPng(const std::filesystem::path& path);

// The whole file, or empty with `error` set (missing, unreadable, a folder).
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path, std::string& error);

} // namespace gw
