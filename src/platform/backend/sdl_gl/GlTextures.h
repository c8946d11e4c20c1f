#pragma once
// The GPU side of image textures (platform/render/Texture.h): each picture is read from its PNG under
// assets/ on its first draw, uploaded with mipmaps and kept while the texture lives. A
// file that is missing or cannot be decoded gives one error line naming it and a magenta checker in its
// place, and is not tried again. Needs the window's OpenGL context.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace gw {
class ImageTexture;
}

namespace gw::gl {

class GlTextures {
  public:
    GlTextures() = default;
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    // The texture object of `texture`, loading it now if need be; never 0 while the context lives.
    GLuint get(const std::shared_ptr<ImageTexture>& texture);
    // Lets go of the textures nobody holds any more.
    void collect();

  private:
    struct Entry {
        std::weak_ptr<ImageTexture> texture;
        GLuint id = 0;
    };
    GLuint checker();

    std::unordered_map<const ImageTexture*, Entry> entries_;
    GLuint checker_ = 0;
};

} // namespace gw::gl
