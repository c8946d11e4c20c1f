#pragma once
// Draws the effects of shots (platform/render/Effects.h) and the particle systems' particles in a screen
// pass, after the solid items and the sky: bullet holes as small dark quads on their surfaces, puffs as
// camera-facing sprites, then muzzle flashes, tracers and sparks added onto the picture. The pictures
// are the effects atlas's sprites (GlSprites: flash, spark, dust, blood, bullet_hole, tracer). Needs the
// window's OpenGL context.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

namespace gw {
class EffectsSystem;
class RenderSystem;
} // namespace gw

namespace gw::gl {

class GlSprites;
struct SpriteView;

class GlEffects {
  public:
    GlEffects();
    ~GlEffects();
    GlEffects(const GlEffects&) = delete;
    GlEffects& operator=(const GlEffects&) = delete;

    bool init();
    // Into the bound framebuffer, with the pass's depth; `worldToCamera` gives the sprites' facing.
    void draw(const EffectsSystem* effects, const RenderSystem& render, std::uint32_t cullingMask,
              const Mat4& viewProj, const Mat4& worldToCamera, GlSprites& sprites);
    int spriteCount() const { return sprites_; }

  private:
    struct Vertex {
        Vec3 position;
        float u, v;
        Color color;
    };
    void quad(std::vector<Vertex>& out, Vec3 centre, Vec3 right, Vec3 up, const SpriteView& sprite,
              Color color);
    void flush(std::vector<Vertex>& batch, GLuint texture);

    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint viewProj_ = -1, atlas_ = -1;
    std::vector<Vertex> blended_, added_;
    int sprites_ = 0;
};

} // namespace gw::gl
