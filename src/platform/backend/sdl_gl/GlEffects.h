#pragma once
// Draws the effects of shots (platform/render/Effects.h) and the particle systems' particles in a screen
// pass, after the solid items and the sky: bullet holes as small dark quads on their surfaces, puffs as
// camera-facing sprites, then muzzle flashes, tracers and sparks added onto the picture. Sprites come
// from one atlas, textures/effects.png. Needs the window's OpenGL context.
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

namespace gw {
class EffectsSystem;
class ImageTexture;
class RenderSystem;
} // namespace gw

namespace gw::gl {

class GlTextures;

class GlEffects {
  public:
    GlEffects();
    ~GlEffects();
    GlEffects(const GlEffects&) = delete;
    GlEffects& operator=(const GlEffects&) = delete;

    bool init();
    // Into the bound framebuffer, with the pass's depth; `worldToCamera` gives the sprites' facing.
    void draw(const EffectsSystem* effects, const RenderSystem& render, std::uint32_t cullingMask,
              const Mat4& viewProj, const Mat4& worldToCamera, GlTextures& textures);
    int spriteCount() const { return sprites_; }

  private:
    struct Vertex {
        Vec3 position;
        float u, v;
        Color color;
    };
    enum Cell { Puff, Spark, Flash, Hole };
    void quad(std::vector<Vertex>& out, Vec3 centre, Vec3 right, Vec3 up, Cell cell, Color color);
    void flush(std::vector<Vertex>& batch);

    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint viewProj_ = -1, atlas_ = -1;
    std::shared_ptr<ImageTexture> atlasTexture_;
    std::vector<Vertex> blended_, added_;
    int sprites_ = 0;
};

} // namespace gw::gl
