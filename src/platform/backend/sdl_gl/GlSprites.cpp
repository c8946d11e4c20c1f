/*
 * Uploads the sprite atlases as textures and answers look-ups by name with a view: a texture, two
 * corner coordinates, a size and borders. The first find() runs load(), which uploads the checker
 * and then each atlas, and fills the name table with one view per sprite. Later look-ups read that
 * table, and an unknown name is added to it as a copy of the checker's view. Views of one atlas
 * share its texture, which the object owns through its list of uploaded ids.
 */
#include "platform/backend/sdl_gl/GlSprites.h"

#include "platform/assets/SpriteAtlas.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace gw::gl {

namespace {

constexpr const char* kAtlases[] = {"sprites/ui.json", "sprites/effects.json"};

} // namespace

GlSprites::~GlSprites() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

GLuint GlSprites::upload(int width, int height, const std::uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Set before the mipmaps are made, so that only level 1 is built below the full picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1); // deeper levels would blend neighbours
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_.push_back(id);
    return id;
}

void GlSprites::load() {
    loaded_ = true;
    constexpr int kCheckerSide = 64;
    checker_.texture = upload(kCheckerSide, kCheckerSide, checkerPixels(kCheckerSide).data());
    checker_.uv0 = {0, 0};
    checker_.uv1 = {1, 1};
    checker_.size = {kCheckerSide, kCheckerSide};
    for (const char* relative : kAtlases) {
        const auto atlas = loadSpriteAtlas(assetPath(relative));
        if (!atlas) { // its sprites fall to the checker, without a line for each
            anyAtlasMissing_ = true;
            continue;
        }
        const GLuint texture = upload(atlas->index.width, atlas->index.height, atlas->rgba.data());
        const float w = static_cast<float>(atlas->index.width), h = static_cast<float>(atlas->index.height);
        for (const auto& [name, r] : atlas->index.sprites) {
            // A name in both atlases ends up with the later one's view, as the entry is
            // overwritten.
            SpriteView& v = views_[name];
            v.texture = texture;
            // Pixels become fractions of the atlas: x 32 and width 64 in an atlas 256 wide give u
            // from 0.125 to 0.375.
            v.uv0 = {static_cast<float>(r.x) / w, static_cast<float>(r.y) / h};
            v.uv1 = {static_cast<float>(r.x + r.width) / w, static_cast<float>(r.y + r.height) / h};
            v.size = {static_cast<float>(r.width), static_cast<float>(r.height)};
            for (int i = 0; i < 4; ++i)
                v.border[i] = static_cast<float>(r.border[i]);
        }
    }
}

const SpriteView& GlSprites::find(std::string_view name) {
    if (!loaded_) load();
    const auto it = views_.find(std::string(name));
    if (it != views_.end()) return it->second;
    // Known from now on, so the error is written once.
    if (!name.empty() && !anyAtlasMissing_)
        Log::error("sprites: no atlas holds a sprite named \"" + std::string(name) + "\"");
    // The map's elements stay put when it grows, so references handed out earlier remain valid.
    return views_.emplace(std::string(name), checker_).first->second;
}

} // namespace gw::gl
