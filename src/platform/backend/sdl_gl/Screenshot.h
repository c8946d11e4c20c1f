#pragma once
// PNG files of frames. OpenGL reads rows bottom first; PNG rows run top first.
#include <cstdint>
#include <string>
#include <vector>

namespace gw::gl {

// Writes `rgba` (width * height * 4 bytes, bottom row first) as a PNG, top row first. False with
// `error` set when the size does not match or the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace gw::gl
