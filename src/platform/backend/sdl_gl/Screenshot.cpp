#include "platform/backend/sdl_gl/Screenshot.h"

#include <stb_image_write.h>

#include <cstring>

namespace gw::gl {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "screenshot: " + std::to_string(rgba.size()) + " bytes are not a " + std::to_string(width) +
                "x" + std::to_string(height) + " RGBA image";
        return false;
    }
    // A negative stride hands stb the rows from the last one up, so no flipped copy is made.
    const int stride = width * 4;
    const std::uint8_t* lastRow =
        rgba.data() + static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(stride);
    if (!stbi_write_png(path.c_str(), width, height, 4, lastRow, -stride)) {
        error = "screenshot: cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace gw::gl
