/*
 * Turns text and RGBA pixels into bytes in memory and passes both to writeFile, which alone
 * touches the disk.
 */
#include "AssetWriter.h"

#include <stb_image_write.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

void writeFile(const std::filesystem::path& root, std::string_view relative,
               std::span<const std::uint8_t> bytes) {
    const auto path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps Windows from expanding newlines, which would make the bytes differ between
    // platforms.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, as it sets the stream's fail state and the write then does
    // nothing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const std::filesystem::path& root, std::string_view relative, std::string_view text) {
    writeFile(root, relative, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void writePng(const std::filesystem::path& root, std::string_view relative, int width, int height,
              std::span<const std::uint8_t> rgba) {
    // The encoder gets a bare pointer, so the length is checked first: 64 x 64 needs 16384 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::runtime_error("bad image size for " + std::string(relative));
    std::vector<std::uint8_t> png;
    // stb takes a plain function pointer, so the lambda captures nothing and reaches the vector
    // through context.
    const auto append = [](void* context, void* data, int size) {
        auto& bytes = *static_cast<std::vector<std::uint8_t>*>(context);
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("cannot encode " + std::string(relative));
    writeFile(root, relative, png);
}

} // namespace assetgen
