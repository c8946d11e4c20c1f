/*
 * Turns image textures into GL texture objects on demand and keeps them in a table keyed by the
 * texture's address. get() returns the kept id or loads the PNG, falling back on one checker
 * texture shared by each picture that fails. collect() drops the entries whose textures have
 * expired. Because the checker's id can stand in many entries, each place that deletes an entry's
 * id leaves the checker's alone, and the destructor deletes it once at the end.
 */
#include "platform/backend/sdl_gl/GlTextures.h"

#include <cstdint>
#include <vector>

#include "platform/assets/PixelImage.h"
#include "platform/core/DataFolder.h"
#include "platform/render/Texture.h"

namespace gw::gl {

namespace {

constexpr int kCheckerSide = 64;
constexpr int kCheckerSquare = 8;

GLuint upload(int width, int height, const std::uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Stored as drawn; programs square what they sample to light it (decoding sRGB texel by texel is
    // dear on a software rasterizer).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

} // namespace

GlTextures::~GlTextures() {
    for (auto& [key, e] : entries_)
        if (e.id && e.id != checker_) glDeleteTextures(1, &e.id);
    if (checker_) glDeleteTextures(1, &checker_);
}

GLuint GlTextures::checker() {
    if (checker_) return checker_;
    std::vector<std::uint8_t> rgba(kCheckerSide * kCheckerSide * 4);
    for (int y = 0; y < kCheckerSide; ++y)
        for (int x = 0; x < kCheckerSide; ++x) {
            // Squares alternate: (8, 0) gives 1 + 0, odd and magenta, while (8, 8) gives 1 + 1,
            // even and dark. Eight squares a side, an even count, let the pattern repeat without a
            // seam.
            const bool odd = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 != 0;
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kCheckerSide + x) * 4];
            p[0] = odd ? 255 : 30;
            p[1] = odd ? 0 : 30;
            p[2] = odd ? 255 : 30;
            p[3] = 255;
        }
    checker_ = upload(kCheckerSide, kCheckerSide, rgba.data());
    return checker_;
}

GLuint GlTextures::get(const std::shared_ptr<ImageTexture>& texture) {
    Entry& e = entries_[texture.get()];
    // The address alone is not enough: a new texture may be allocated where a dead one was, so the
    // weak pointer must still lead to this very object. A first upload unbinds the active unit's
    // 2D texture, so callers bind the returned id after this call.
    if (e.id && e.texture.lock() == texture) return e.id;
    if (e.id && e.id != checker_) glDeleteTextures(1, &e.id);
    e.texture = texture;
    // The loader names the file in its one error line when it cannot read it.
    if (const std::optional<PixelImage> pixels = loadPng(assetPath(texture->assetPath()))) {
        e.id = upload(pixels->width, pixels->height, pixels->rgba.data());
        texture->setLoadedSize(pixels->width, pixels->height);
    } else {
        // Keeping the checker's id in the entry is what stops the file from being read again at
        // each draw.
        e.id = checker();
    }
    return e.id;
}

void GlTextures::collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.expired()) {
            if (it->second.id && it->second.id != checker_) glDeleteTextures(1, &it->second.id);
            // erase() returns the next entry, so the loop steps on by itself only when nothing was
            // removed.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace gw::gl
