/*
 * Gathers one pass's shot effects and particles into textured quads on the CPU, then draws them in
 * two batches: alpha-blended ones first, additive ones over them. init() has to succeed
 * beforehand, because draw() returns at once without a program. draw() sorts what it finds into
 * blended_ and added_ through quad(), and flush() uploads each batch into the one shared vertex
 * buffer, draws it and empties it for the next pass. The attribute layout set in init() has to
 * match Vertex field for field.
 */
#include "platform/backend/sdl_gl/GlEffects.h"

#include <cmath>

#include "platform/backend/sdl_gl/GlProgram.h"
#include "platform/backend/sdl_gl/GlSprites.h"
#include "platform/core/Object.h"
#include "platform/render/Effects.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"

namespace gw::gl {

namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = texture(uAtlas, vUv) * vColor; }
)";

constexpr float kHoleSize = 0.11f;

// Scaling alpha alone is enough to fade a sprite in either batch, since both blend functions
// multiply the source colour by its alpha.
Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

} // namespace

GlEffects::GlEffects() = default;

GlEffects::~GlEffects() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool GlEffects::init() {
    program_ = linkProgram("effects", {kVertex}, {kFragment});
    if (!program_) return false;
    viewProj_ = glGetUniformLocation(program_, "uViewProj");
    atlas_ = glGetUniformLocation(program_, "uAtlas");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The three offsets follow the order of Vertex: position, then u and v, then the four colour
    // floats. Reordering its fields means changing them here too.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(sizeof(Vec3)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(sizeof(Vec3) + 2 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Two triangles about `centre` spanning +-right and +-up, showing the sprite upright.
void GlEffects::quad(std::vector<Vertex>& out, Vec3 centre, Vec3 right, Vec3 up, const SpriteView& sprite,
                     Color color) {
    const float u0 = sprite.uv0.x, v0 = sprite.uv0.y, u1 = sprite.uv1.x, v1 = sprite.uv1.y;
    const Vertex a{centre - right - up, u0, v1, color}, b{centre + right - up, u1, v1, color},
        c{centre + right + up, u1, v0, color}, d{centre - right + up, u0, v0, color};
    // The corners run a, b, c, d round the quad, so the two triangles share the diagonal from a to
    // c; six vertices are stored because the batch is drawn without indices.
    out.insert(out.end(), {a, b, c, a, c, d});
    ++sprites_;
}

// Relies on draw() having bound the program, the vertex array, vbo_ and texture unit 1. The whole
// batch samples one texture, so its sprites have to come from the same atlas.
void GlEffects::flush(std::vector<Vertex>& batch, GLuint texture) {
    if (batch.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)), batch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    batch.clear();
}

void GlEffects::draw(const EffectsSystem* fx, const RenderSystem& render, std::uint32_t cullingMask,
                     const Mat4& viewProj, const Mat4& worldToCamera, GlSprites& sprites) {
    sprites_ = 0;
    if (!program_) return;
    // The first two rows of the world-to-camera matrix are the camera's right and up axes in world
    // space; normalizing removes any scale they carry.
    const Vec4 r0 = worldToCamera.row(0), r1 = worldToCamera.row(1);
    const Vec3 right = Vec3{r0.x, r0.y, r0.z}.normalized(), up = Vec3{r1.x, r1.y, r1.z}.normalized();
    const Mat4 toWorld = worldToCamera.inverse();
    const Vec3 eye{toWorld.at(0, 3), toWorld.at(1, 3), toWorld.at(2, 3)};
    auto facing = [&](Vec3 at, float size, const SpriteView& sprite, Color color, std::vector<Vertex>& out) {
        quad(out, at, right * (size * 0.5f), up * (size * 0.5f), sprite, color);
    };
    // One atlas holds them all.
    const SpriteView &flash = sprites.find("flash"), &spark = sprites.find("spark"),
                     &dust = sprites.find("dust"), &blood = sprites.find("blood"),
                     &hole = sprites.find("bullet_hole"), &streak = sprites.find("tracer");

    if (fx) {
        for (const BulletHole& h : fx->holes()) {
            Vec3 at, normal;
            if (!EffectsSystem::place(h, at, normal)) continue;
            normal = normal.normalized();
            // The helper must not run parallel to the normal, or the cross product vanishes. A
            // floor's normal (0, 1, 0) fails the 0.9 test and takes the right axis; a wall's (1,
            // 0, 0) takes up.
            const Vec3 helper = std::fabs(normal.y) < 0.9f ? Vec3::up() : Vec3::right();
            const Vec3 t = cross(helper, normal).normalized() * (kHoleSize * 0.5f);
            const Vec3 b = cross(normal, t).normalized() * (kHoleSize * 0.5f);
            quad(blended_, at, t, b, hole, {1, 1, 1, EffectsSystem::holeOpacity(h.age)});
        }
        for (const EffectParticle& p : fx->particles()) {
            const float life = p.age / p.lifetime;
            // Size runs linearly over the particle's life: from 0.2 to 0.6, it is 0.4 at half its
            // lifetime, when the alpha is halved too.
            const float size = p.startSize + (p.endSize - p.startSize) * life;
            if (p.kind == ImpactKind::Sparks)
                facing(p.position, size, spark, faded(p.color, 1 - life), added_);
            else
                facing(p.position, size, p.kind == ImpactKind::Blood ? blood : dust, faded(p.color, 1 - life),
                       blended_);
        }
        for (const Tracer& t : fx->tracers()) {
            const Vec3 along = t.to - t.from;
            // A tracer shorter than a thousandth of a unit has no usable direction for the cross
            // product below.
            if (along.sqrLength() < 1e-6f) continue;
            const Vec3 mid = (t.from + t.to) * 0.5f;
            // Perpendicular to both the streak and the line to the eye, so the ribbon turns its
            // flat side to the viewer. quad() takes half extents, which makes it 0.05 wide.
            const Vec3 side = cross(along, eye - mid).normalized() * 0.025f;
            const float fade = 1 - t.age / EffectsSystem::kTracerSeconds;
            quad(added_, mid, along * 0.5f, side, streak, {1, 1, 1, 0.9f * fade});
        }
        for (const MuzzleFlash& f : fx->flashes())
            facing(f.position, f.size, flash, {1, 1, 1, 1}, added_);
    }
    // The particle systems' particles, in their objects' layers.
    for (const ParticleSystem* system : render.particleSystems()) {
        if (!system || !system->isActiveAndEnabled() || !(cullingMask & system->object().layerBit()))
            continue;
        const ParticleSettings& s = system->settings();
        for (const Particle& p : system->particles())
            facing(p.position, s.particleSize, dust, faded(s.particleColor, 1 - p.age / p.lifetime),
                   blended_);
    }
    if (blended_.empty() && added_.empty()) return;

    glUseProgram(program_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, viewProj.m);
    glActiveTexture(GL_TEXTURE1);
    glUniform1i(atlas_, 1);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Sprites are tested against the solid items' depth but write none, so overlapping ones do not
    // cut pieces out of each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the quads slightly towards the viewer, so that a hole lying exactly in its wall's
    // plane wins the depth test.
    glPolygonOffset(-1.0f, -2.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    flush(blended_, dust.texture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    flush(added_, flash.texture);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace gw::gl
