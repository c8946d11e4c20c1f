#pragma once
// What every asset family of the generator writes with. Output must be the same bytes on every run
// and machine (a test regenerates everything and compares it with the committed assets/): no
// timestamps, no unordered containers in output order, no uninitialised padding, fixed seeds.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace assetgen {

// Writes the bytes to root/relative, creating folders; throws std::runtime_error on failure.
void writeFile(const std::filesystem::path& root, std::string_view relative,
               std::span<const std::uint8_t> bytes);
void writeText(const std::filesystem::path& root, std::string_view relative, std::string_view text);
// An 8-bit RGBA image, rows top to bottom, as PNG.
void writePng(const std::filesystem::path& root, std::string_view relative, int width, int height,
              std::span<const std::uint8_t> rgba);

} // namespace assetgen
