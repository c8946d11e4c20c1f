#pragma once
// The game's sprite atlases on the GPU (sprites/ui.json for the UI's pictures, sprites/effects.json
// for the effects'), read on the first look-up of a sprite, so a run that draws none reads none. An
// atlas that is missing or damaged gives one error line naming its file, and each of its sprites is
// drawn as a checker pattern; so is a name no atlas holds, after one error line naming it. Colours are
// kept as they are stored (no sRGB decoding): the UI blends in display colours. Needs the window's
// OpenGL context for its whole life.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector.h"

namespace gw::gl {

struct SpriteView {
    GLuint texture = 0;
    Vec2 uv0, uv1;        ///< texture coordinates of the top-left and bottom-right corners
    Vec2 size;            ///< pixels
    float border[4] = {}; ///< pixels kept unstretched: left, top, right, bottom (all 0: stretched whole)
    bool sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

class GlSprites {
  public:
    GlSprites() = default;
    ~GlSprites();
    GlSprites(const GlSprites&) = delete;
    GlSprites& operator=(const GlSprites&) = delete;

    // The named sprite (never null while the context lives).
    const SpriteView& find(std::string_view name);

  private:
    void load();
    GLuint upload(int width, int height, const std::uint8_t* rgba);

    bool loaded_ = false;
    bool anyAtlasMissing_ = false;
    std::vector<GLuint> textures_;
    std::unordered_map<std::string, SpriteView> views_;
    SpriteView checker_;
};

} // namespace gw::gl
