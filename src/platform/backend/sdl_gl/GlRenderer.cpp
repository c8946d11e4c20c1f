/*
 * Draws the frame's camera passes with OpenGL, into render textures or the screen's view.
 * beginFrame() comes first: it resets counts, drops unused cache entries and clears the targets.
 * drawPass() then refreshes the merged static cells, draws the sun's shadows once a frame,
 * collects what is in view and draws it as solid, sky, effects, see-through and in-front items;
 * drawDebugLines() adds lines, and finishScene() brings a reduced view to the window. Helpers read
 * members that drawPass() sets for the pass, such as passMask_, frustum_ and ranges_, so they only
 * make sense within it.
 */
#include "platform/backend/sdl_gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/backend/sdl_gl/GlEffects.h"
#include "platform/backend/sdl_gl/GlProgram.h"
#include "platform/backend/sdl_gl/GlSprites.h"
#include "platform/backend/sdl_gl/PrimitiveMesh.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/math/MathUtil.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Effects.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gw::gl {

namespace {

// After "#version", and "#define MERGED" for the merged static pieces: world-space vertices carrying
// their colour and the layer of their picture in the array texture.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aOcclusion;
#ifdef MERGED
layout(location = 4) in vec3 aTint;
layout(location = 5) in float aPicture;
flat out vec3 vTint;
flat out float vPicture;
#endif
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uProjMatrix;
uniform vec3 uLocalScale;
uniform vec3 uMeshSize;
uniform vec2 uTile;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vRef;
out vec2 vUv;
out float vOcclusion;
void main() {
#ifdef MERGED
    vTint = aTint;
    vPicture = aPicture;
#endif
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vOcclusion = aOcclusion;
    lightVertex(vWorld, dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0), aOcclusion);
    // A mirror's _ProjMatrix takes the position in the object's space with its scale applied.
    vRef = uProjMatrix * vec4(aPos * uLocalScale, 1.0);
    if (uTile.x > 0.0) {
        // Metres from the piece's corner on the face's own plane; the long side of a floor runs along
        // the texture's width (a road's markings follow the road). The image's top is up on walls.
        vec3 p = aPos * uMeshSize + 0.5 * uMeshSize;
        vec3 n = abs(aNormal);
        vec2 plane;
        if (n.y >= n.x && n.y >= n.z)
            plane = uMeshSize.x >= uMeshSize.z ? p.xz : p.zx;
        else if (n.x >= n.z)
            plane = vec2(p.z, -p.y);
        else
            plane = vec2(p.x, -p.y);
        vUv = plane / uTile;
    } else {
        vUv = aUv;
    }
    gl_Position = uViewProj * world;
}
)";

// Shared by the lit and the mirror fragment programs, after the lighting snippet.
constexpr const char* kSurface = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vRef;
in vec2 vUv;
in float vOcclusion;
uniform vec4 uColor;
uniform float uLit;
uniform float uTextured;
uniform sampler2D uMainTex;
out vec4 fragColor;
vec3 surfaceNormal() {
    vec3 n = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    return gl_FrontFacing ? n : -n;
}
#ifdef MERGED
flat in vec3 vTint;
flat in float vPicture;
uniform sampler2DArray uPictures;
vec4 albedo() {
    vec4 t = texture(uPictures, vec3(vUv, vPicture));
    return vec4(vTint * t.rgb * t.rgb, 1.0);
}
#else
vec4 albedo() {
    vec4 a = uColor;
    if (uTextured > 0.5) {
        vec4 t = texture(uMainTex, vUv);
        a *= vec4(t.rgb * t.rgb, t.a);
    }
    return a;
}
#endif
vec4 shaded(vec4 base) {
    if (uLit < 0.5) return vec4(sqrt(base.rgb), base.a);
    return finishColor(lightFromVertex(base.rgb, vWorld, surfaceNormal()), base.a, vWorld);
}
)";

// Serves both the lit and the merged program: the MERGED define decides which form of albedo() it
// calls.
constexpr const char* kLitFragmentMain = R"(
void main() { fragColor = shaded(albedo()); }
)";

// The reflection is already a finished picture: only the surface's tint and the fog go over it.
constexpr const char* kMirrorFragmentMain = R"(
uniform sampler2D uReflection;
void main() {
    vec3 reflected = textureProj(uReflection, vRef).rgb;
    float fog = clamp((distance(vWorld, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(reflected * sqrt(uColor.rgb), uFogColor, fog), uColor.a);
}
)";

// Reads only attribute 0, the position, which sits in the same slot in every mesh layout here. The
// vertex arrays made for lit drawing therefore serve the shadow pass unchanged, as do the
// position-only casters.
constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// Nothing to output: the shadow framebuffers have no colour attachment, and depth is written
// without the shader's help.
constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The dome's place in the sky's map at its vertices: the azimuth (the sphere's own u, 0..1 round from
// +X towards +Z) turned by "_Rotation", and the elevation.
constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform float uTurn; // the rotation, in turns
out vec3 vDir;
out vec2 vSky;
void main() {
    vDir = aPos;
    vSky = vec2(aUv.x + uTurn, 0.5 + asin(clamp(2.0 * aPos.y, -1.0, 1.0)) / 3.14159265);
    gl_Position = (uViewProj * vec4(aPos, 1.0)).xyww;
}
)";

// The gradient is the same everywhere round; the sun and the cloud bands show the rotation. The gradient
// and the clouds, in the sky's own frame, are drawn once into a map by azimuth and elevation (what they
// cost a pixel was a fifth of a frame; a cube map's lookup, a tenth); what a pixel adds is the sun,
// where the clouds leave it (the map's alpha). Drawn after the solid items, only where they left the
// far plane.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
in vec2 vSky;
uniform sampler2D uSky;
uniform vec4 uTint;
uniform float uExposure;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
    vec4 sky = texture(uSky, vSky);
    // The disc (sun^400) and the glow (sun^8) by squaring: pow() is dear per pixel here.
    float s = max(dot(normalize(vDir), uSunDir), 0.0);
    float s8 = s * s;
    s8 *= s8;
    s8 *= s8;
    float s16 = s8 * s8, s128 = s16 * s16;
    s128 *= s128;
    s128 *= s128;
    float disc = s128 * s128 * s128 * s16;
    vec3 col = sky.rgb + vec3(1.0, 0.9, 0.7) * (disc * 4.0 + s8 * 0.25) * sky.a;
    fragColor = vec4(col * uTint.rgb * 2.0 * uExposure, 1.0);
}
)";

// The sky's map over a triangle covering it.
constexpr const char* kSkyBakeVertex = R"(#version 330 core
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each texel stands for a direction: u runs once round the azimuth and v from straight down to
// straight up, so v = 0.5 is the horizon and v = 0.75 is 45 degrees up. kSkyVertex computes its
// lookup by the same mapping, and the two have to stay in step. Alpha keeps the share of the sun
// that the clouds let through: the thickest cloud has cover 0.6 and leaves 0.4.
constexpr const char* kSkyBakeFragment = R"(#version 330 core
uniform vec2 uSize;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uSize;
    float azimuth = 6.2831853 * uv.x, elevation = 3.14159265 * (uv.y - 0.5);
    vec3 r = vec3(cos(elevation) * cos(azimuth), sin(elevation), cos(elevation) * sin(azimuth));
    float h = r.y;
    vec3 zenith = vec3(0.20, 0.40, 0.78), horizon = vec3(0.74, 0.82, 0.92), ground = vec3(0.36, 0.34, 0.31);
    vec3 col = h >= 0.0 ? mix(horizon, zenith, pow(h, 0.6)) : mix(horizon, ground, pow(-h, 0.4));
    float cover = 0.0;
    if (h > 0.0) {
        float az = atan(r.z, r.x);
        float band = sin(az * 5.0 + sin(az * 3.0) * 1.5) * sin(h * 18.0 + az * 2.0);
        float cloud = smoothstep(0.35, 0.8, band) * smoothstep(0.0, 0.15, h) * (1.0 - smoothstep(0.45, 0.8, h));
        cover = cloud * 0.6;
        col = mix(col, vec3(0.95), cover);
    }
    fragColor = vec4(col, 1.0 - cover);
}
)";

// The 3D view at half the window's size, each of its pixels over 2 x 2 of the window's: a rectangle over
// the window sampling the nearest texel of a picture in the window's byte order, which the software
// rasterizer fills as a plain copy. Stretched with filtering (glBlitFramebuffer), every window pixel was
// shaded: about a third of the CPU time of Low's frame on two cores.
constexpr const char* kDoubleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vUv = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = vec4(2.0 * vUv - 1.0, 0.0, 1.0);
}
)";

// Copies texels unchanged because the scene texture is set to nearest filtering. The vertices come
// from gl_VertexID: 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), in strip order.
constexpr const char* kDoubleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

// Positions are already in world space, so there is no model matrix. The inputs match the seven
// floats a vertex that init() sets up for lineVao_.
constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

constexpr const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The sun and the sky: the afternoon sun in the south-west about 40 degrees up, warm (it lights the
// bank's portico over the square); the sky's light cool at about a third of it.
const Vec3 kSunDirection = Vec3{-0.5f, 0.62f, -0.6f}.normalized();
// These light colours are linear and may exceed 1; exposure and the tone curve bring the sum back
// into the displayable range.
constexpr Vec3 kSunColor{2.6f, 2.45f, 2.15f};
constexpr Vec3 kSkyAmbient{0.56f, 0.68f, 0.92f};
constexpr Vec3 kGroundAmbient{0.3f, 0.27f, 0.22f};
// Multiplies the lit colour before the tone curve: a white surface facing the sun gets 2.6 in red
// from it, which becomes about 1.46.
constexpr float kExposure = 0.56f;
// The same colour as the horizon in kSkyBakeFragment. drawPass() derives the fog from it, so
// distant pieces fade into the sky they stand against; change the two together.
constexpr Color kHorizon{0.74f, 0.82f, 0.92f, 1};
// A muzzle flash's light: warm, strong close by (the sun gives a surface facing it about 2.6), out by
// a few metres.
constexpr Vec3 kFlashLight{9.0f, 6.3f, 3.2f};
// Used twice over: the shader fades a flash to nothing at this distance, and reachedByPointLight()
// uses it to choose which items need the program with point lights.
constexpr float kFlashRange = 7;
// Frames an unused entry is kept before beginFrame() drops it, about five seconds at 60 frames a
// second. It applies to triangle meshes, occlusion watches and the static batches.
constexpr std::uint64_t kMeshKeepFrames = 300;
constexpr float kShadowDepthRange = 200; // metres along the sun's rays each cascade holds

// The inverse transpose keeps normals perpendicular to their surface under uneven scale: a model
// stretched by 2 along x shrinks a normal's x to half. Lengths are not preserved, so the shaders
// normalize. The nine floats are written column by column, as glUniformMatrix3fv reads them
// without transposing.
void normalMatrixOf(const Mat4& model, float out[9]) {
    const Mat4 n = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = n.at(r, c);
}

// The camera sits at the origin of its own space, so the translation column of the inverse is its
// place in the world.
Vec3 cameraPosition(const Mat4& worldToCamera) {
    const Mat4 inv = worldToCamera.inverse();
    return {inv.at(0, 3), inv.at(1, 3), inv.at(2, 3)};
}

// Mid-grey is the neutral tint, since the sky shader multiplies by tint times 2: 0.5 * 2 leaves
// the picture as it is.
Color skyTint(const Material& sky) {
    return sky.isSet("_Tint", ShaderPropertyType::Color) ? sky.getColor("_Tint") : Color{0.5f, 0.5f, 0.5f, 1};
}

float skyExposure(const Material& sky) {
    return sky.isSet("_Exposure", ShaderPropertyType::Float) ? sky.getFloat("_Exposure") : 1.0f;
}

// One texel answers every texture coordinate. The filters have to be set, because the default
// minifying filter expects mipmaps, without which the texture would count as incomplete.
GLuint solidTexture(const std::uint8_t rgba[4]) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// With comparison switched on, a shadow sampler gets the outcome of a depth test instead of a
// depth: 1 where the point is no farther than what is stored, 0 behind it. Linear filtering then
// blends the outcomes of neighbouring texels, which softens the edge by itself. Clamping keeps
// lookups from wrapping round to the opposite side.
GLuint depthTexture(int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// Whether a sphere reaches into a sun view's rectangle, `extent` metres across and up.
bool reachesSunView(const Mat4& view, Vec2 extent, Vec3 centre, float radius) {
    // The view maps its rectangle to 0..1, so the radius is divided by the extent to match: across
    // 31 m, a 3.1 m sphere reaches 0.1, and one centred at x = -0.05 still counts while one at
    // -0.2 does not. Depth is not looked at, so casters between the sun and the square are kept.
    const Vec4 t = view * Vec4{centre.x, centre.y, centre.z, 1};
    const float rx = radius / extent.x, ry = radius / extent.y;
    return !(t.x + rx < 0 || t.x - rx > 1 || t.y + ry < 0 || t.y - ry > 1);
}

// Whether a sphere comes within reach of one of the pass's point lights.
bool reachedByPointLight(const FrameLighting& lighting, Vec3 centre, float radius) {
    // Compares squared distances, which spares the square root: a sphere of radius 2 is reached
    // while its centre is less than 2 + 7 = 9 m from a flash.
    const float reach = radius + lighting.pointRange;
    for (int i = 0; i < lighting.pointLights; ++i)
        if ((lighting.pointPosition[i] - centre).sqrLength() < reach * reach) return true;
    return false;
}

// Whether textures' pictures can be copied into other textures (GL 4.3's glCopyImageSubData).
bool copiesImages() {
    // Asked once, at the first call, which therefore needs a current context; later calls reuse
    // the answer.
    static const bool copies = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    return copies;
}

// Texture space to clip space (what the depth pass draws with).
Mat4 textureToClip() {
    // Maps 0..1 to -1..1 on all three axes, depth included, so x = 0.25 becomes -0.5. The lit
    // shaders look shadows up with the texture-space matrix itself, and the depth pass draws with
    // this one put in front of it, which keeps the two in agreement.
    Mat4 m = Mat4::identity();
    m.setRow(0, {2, 0, 0, -1});
    m.setRow(1, {0, 2, 0, -1});
    m.setRow(2, {0, 0, 2, -1});
    return m;
}

} // namespace

QualityProfile qualityProfile(QualityLevel level) {
    // Each case sets only what differs from the defaults of QualityProfile.
    QualityProfile p;
    switch (level) {
    case QualityLevel::Low:
        p.effects = 0.4f;
        // The haze closes in and the far city is left out (its many small pieces cost the rasterizer
        // most per pixel); the fog hides the cut.
        p.fogStart = 35;
        p.fogEnd = 120;
        p.fogCuts = true;
        break;
    case QualityLevel::Medium:
        p.shadowCascades = 1;
        p.shadowSize = 1024;
        p.shadowDistance[0] = 45;
        p.flashLights = kMaxPointLights;
        break;
    case QualityLevel::High:
        p.shadowCascades = 2;
        p.shadowSize = 1024;
        // A cascade's square is 1.24 times its distance across, so 25 m gives 31 m over 1024
        // texels, about 3 cm each, while 110 m gives about 13 cm. That difference is why close
        // shadows look sharper than far ones.
        p.shadowDistance[0] = 25;
        p.shadowDistance[1] = 110;
        p.shadowTaps = 4;
        p.flashLights = kMaxPointLights;
        break;
    }
    return p;
}

GlRenderer::GlRenderer() = default;

// Deletes the GL objects in the caches and members, so the context must still be current. It has
// to remain so until the members themselves are destroyed, because effects_ deletes its own
// objects after this body has run. Names that are 0 were not created and are skipped.
GlRenderer::~GlRenderer() {
    for (GpuMesh& m : primitives_)
        release(m);
    for (auto& [key, m] : capsules_)
        release(m);
    for (auto& [key, m] : rounds_)
        release(m);
    for (auto& [key, m] : triangleMeshes_)
        release(m.gpu);
    for (CellMesh& m : cellMeshes_) {
        release(m.surface);
        release(m.casters);
    }
    for (auto& [key, t] : targets_)
        release(t);
    for (ShadowCache& cache : shadowCaches_)
        release(cache);
    for (auto& [key, programs] : litPrograms_)
        for (Program* p : {&programs.lit, &programs.mirror, &programs.merged})
            if (p->id) glDeleteProgram(p->id);
    for (Program* p : {&sky_, &skyBake_, &lines_, &depth_, &double_})
        if (p->id) glDeleteProgram(p->id);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    for (GLuint vao : {lineVao_, emptyVao_})
        if (vao) glDeleteVertexArrays(1, &vao);
    for (GLuint t :
         {blackTexture_, whiteTexture_, sceneColor_, shadowTexture_, noShadowTexture_, pictures_, skyMap_})
        if (t) glDeleteTextures(1, &t);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    for (GLuint f : {sceneFbo_, shadowFbo_})
        if (f) glDeleteFramebuffers(1, &f);
    for (auto& [key, watch] : watches_)
        glDeleteQueries(static_cast<GLsizei>(watch.queries.size()), watch.queries.data());
}

// For lit programs the order of the pieces matters: the version line must be first, the defines
// come before the #if blocks that read them, and the lighting snippet precedes the code that calls
// its functions. Unlit sources carry their own version line and take no defines.
bool GlRenderer::buildProgram(Program& p, const char* name, const char* vertex, const char* fragment,
                              bool lit, const std::string& defines) {
    p.id = lit ? linkProgram(name, {"#version 330 core\n", defines.c_str(), lightingVertexSnippet(), vertex},
                             {"#version 330 core\n", defines.c_str(), lightingSnippet(), kSurface, fragment})
               : linkProgram(name, {vertex}, {fragment});
    if (!p.id) return false;
    // Every program is asked for the same list of names. Those it lacks give -1, and setting a
    // uniform at -1 does nothing, so one Program type fits them all.
    auto at = [&](const char* u) { return glGetUniformLocation(p.id, u); };
    p.viewProj = at("uViewProj");
    p.model = at("uModel");
    p.normalMatrix = at("uNormalMatrix");
    p.color = at("uColor");
    p.lit = at("uLit");
    p.projMatrix = at("uProjMatrix");
    p.localScale = at("uLocalScale");
    p.reflection = at("uReflection");
    p.turn = at("uTurn");
    p.sky = at("uSky");
    p.tint = at("uTint");
    p.exposure = at("uExposure");
    p.sunDir = at("uSunDir");
    p.meshSize = at("uMeshSize");
    p.tile = at("uTile");
    p.textured = at("uTextured");
    p.mainTex = at("uMainTex");
    p.pictures = at("uPictures");
    p.scene = at("uScene");
    if (lit) p.lighting.locate(p.id);
    return true;
}

// Makes a vertex array with its two buffers, for vertices made of floats. The radius is left
// alone, as the vertex layout is not known here; callers that cull by it set it themselves. The
// caller owns the result and gives it back through release().
GlRenderer::GpuMesh GlRenderer::upload(const void* vertices, std::size_t vertexBytes, GLsizei stride,
                                       const std::vector<std::uint32_t>& indices,
                                       std::initializer_list<VertexAttribute> attributes) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    // The bound vertex array remembers its element buffer, so this binding has to happen while
    // m.vao is bound and must not be undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(a.offset));
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(indices.size());
    return m;
}

GlRenderer::GpuMesh GlRenderer::upload(const MeshData& data) {
    GpuMesh m = upload(data.vertices.data(), data.vertices.size() * sizeof(MeshVertex), sizeof(MeshVertex),
                       data.indices,
                       {{0, 3, offsetof(MeshVertex, position)},
                        {1, 3, offsetof(MeshVertex, normal)},
                        {2, 2, offsetof(MeshVertex, uv)},
                        {3, 1, offsetof(MeshVertex, occlusion)}});
    // The radius is measured from the mesh's own origin, not from the middle of its vertices,
    // because the culling tests place the sphere at the translation of the model matrix.
    for (const MeshVertex& v : data.vertices)
        m.radius = std::max(m.radius, v.position.length());
    return m;
}

GlRenderer::GpuMesh GlRenderer::upload(const std::vector<MergedVertex>& vertices,
                                       const std::vector<std::uint32_t>& indices) {
    // A merged vertex holds an ordinary MeshVertex, so slots 0 to 3 match the plain layout with
    // this offset added. The ordinary lit program can therefore draw merged cells too, ignoring
    // slots 4 and 5.
    constexpr std::size_t surface = offsetof(MergedVertex, surface);
    return upload(vertices.data(), vertices.size() * sizeof(MergedVertex), sizeof(MergedVertex), indices,
                  {{0, 3, surface + offsetof(MeshVertex, position)},
                   {1, 3, surface + offsetof(MeshVertex, normal)},
                   {2, 2, surface + offsetof(MeshVertex, uv)},
                   {3, 1, surface + offsetof(MeshVertex, occlusion)},
                   {4, 3, offsetof(MergedVertex, tint)},
                   {5, 1, offsetof(MergedVertex, picture)}});
}

// The layer of the material's picture in the merged pieces' array texture: 0 (white) without one, -1
// for a picture of another size than the first (a checker in place of a missing file) or one drawn by
// a camera.
int GlRenderer::pictureLayer(const Material& material) {
    const auto& texture = material.getTexture("_MainTex");
    if (!texture) return 0;
    const auto image = std::dynamic_pointer_cast<ImageTexture>(texture);
    if (!image || !copiesImages()) return -1;
    // Expired entries match nothing but keep their place, so layers already written into merged
    // vertices stay right. Layers are one more than the index, because layer 0 is the white one.
    for (std::size_t k = 0; k < pictureSources_.size(); ++k)
        if (pictureSources_[k].lock() == image) return static_cast<int>(k) + 1;
    const GLuint id = textures_.get(image);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The first picture decides the size for the array, since all layers of an array texture share
    // one. If that picture turns out empty it is refused below, and the list stays empty so that
    // the next one decides instead.
    if (pictureSources_.empty()) {
        pictureWidth_ = width;
        pictureHeight_ = height;
    }
    if (width != pictureWidth_ || height != pictureHeight_ || width <= 0 || height <= 0) return -1;
    pictureSources_.push_back(image);
    // Only noted here: drawPass() rebuilds the array once the batches are updated, so several new
    // pictures in one update cost a single rebuild.
    picturesChanged_ = true;
    return static_cast<int>(pictureSources_.size());
}

// Copies every picture, mipmaps and all, into the array texture (with none yet, the white layer alone:
// pieces in their colours alone read it).
void GlRenderer::buildPictures() {
    picturesChanged_ = false;
    if (pictures_) glDeleteTextures(1, &pictures_);
    pictures_ = 0;
    if (pictureSources_.empty()) pictureWidth_ = pictureHeight_ = 1;
    int levels = 1;
    // Counts the levels down to a single texel: for 512 x 256, 512 >> 9 is 1 and 512 >> 10 is 0,
    // which gives 10 levels.
    while ((std::max(pictureWidth_, pictureHeight_) >> levels) > 0)
        ++levels;
    const auto layers = static_cast<GLsizei>(pictureSources_.size() + 1);
    glGenTextures(1, &pictures_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, pictures_);
    // This storage cannot be resized, so a new picture means deleting the texture and building
    // another with one more layer.
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, pictureWidth_, pictureHeight_, layers);
    // Sized for the largest level; the smaller ones read only the start of it.
    const std::vector<std::uint8_t> white(static_cast<std::size_t>(pictureWidth_) * pictureHeight_ * 4, 255);
    for (int level = 0; level < levels; ++level) {
        const int w = std::max(1, pictureWidth_ >> level), h = std::max(1, pictureHeight_ >> level);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, 0, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        white.data());
        // Reads the same mipmap level from every source as it writes. A picture that has been
        // freed since is passed over, but its layer number is not given to another.
        for (std::size_t k = 0; k < pictureSources_.size(); ++k)
            if (const auto image = pictureSources_[k].lock())
                glCopyImageSubData(textures_.get(image), GL_TEXTURE_2D, level, 0, 0, 0, pictures_,
                                   GL_TEXTURE_2D_ARRAY, level, 0, 0, static_cast<GLint>(k) + 1, w, h, 1);
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

// Resets the whole struct, count and radius included, so releasing twice does no harm and a zero
// vertex array afterwards means that nothing is uploaded.
void GlRenderer::release(GpuMesh& m) {
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = {};
}

// Clears only the GL names and leaves the texture, size and depth fields. targetFor() rebuilds
// whenever the framebuffer name is 0, whatever those fields say.
void GlRenderer::release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
}

GlRenderer::LitPrograms* GlRenderer::litPrograms(int cascades, int taps, bool pointLights) {
    // Without cascades the number of taps changes nothing, so it is folded to 1: requests for (0,
    // 4, false) and (0, 1, false) share one set instead of compiling it twice.
    const std::tuple<int, int, bool> key{cascades, cascades > 0 ? taps : 1, pointLights};
    if (auto it = litPrograms_.find(key); it != litPrograms_.end()) return &it->second;
    LitPrograms p;
    const std::string defines = lightingDefines(cascades, std::get<1>(key), pointLights);
    if (!buildProgram(p.lit, "lit", kMeshVertex, kLitFragmentMain, true, defines) ||
        !buildProgram(p.mirror, "mirror", kMeshVertex, kMirrorFragmentMain, true, defines) ||
        !buildProgram(p.merged, "merged", kMeshVertex, kLitFragmentMain, true,
                      defines + "#define MERGED\n")) {
        // One program failing makes the set useless, so those already linked are deleted. Nothing
        // is stored in the map, and callers get null.
        for (Program* built : {&p.lit, &p.mirror, &p.merged})
            if (built->id) glDeleteProgram(built->id);
        return nullptr;
    }
    return &litPrograms_.emplace(key, p).first->second;
}

bool GlRenderer::init() {
    effects_ = std::make_unique<GlEffects>();
    // The chain stops at the first failure and leaves ready_ false, which turns the drawing
    // methods into no-ops. Building the plainest lit set here shows early whether the lighting
    // source compiles; other variants are built when a pass first asks for them.
    ready_ = effects_->init() && litPrograms(0, 1, false) &&
             buildProgram(sky_, "sky", kSkyVertex, kSkyFragment, false) &&
             buildProgram(skyBake_, "sky map", kSkyBakeVertex, kSkyBakeFragment, false) &&
             buildProgram(lines_, "line", kLineVertex, kLineFragment, false) &&
             buildProgram(depth_, "shadow", kDepthVertex, kDepthFragment, false) &&
             buildProgram(double_, "doubled view", kDoubleVertex, kDoubleFragment, false) && skinned_.init();
    if (!ready_) return false;
    // Kinds that bake their size into the vertices have no shared mesh and are built by meshFor()
    // for each size. The loop runs from 0 to Quad, so a kind numbered after Quad gets no mesh
    // here.
    for (int k = 0; k <= static_cast<int>(PrimitiveKind::Quad); ++k)
        if (!bakesSize(static_cast<PrimitiveKind>(k)))
            primitives_[k] = upload(buildPrimitive(static_cast<PrimitiveKind>(k)));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    // Seven floats a vertex, three of position and four of colour, in the order in which
    // drawDebugLines() writes them.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    // The core profile refuses to draw without a vertex array bound, even when the shader makes
    // its vertices from gl_VertexID as the sky map and the doubled view do.
    glGenVertexArrays(1, &emptyVao_);

    // What a mirror shows before its reflection exists, and what an untextured surface samples.
    const std::uint8_t black[4] = {0, 0, 0, 255}, white[4] = {255, 255, 255, 255};
    blackTexture_ = solidTexture(black);
    whiteTexture_ = solidTexture(white);
    // Lit programs always have a depth texture on the shadow unit, shadows or not.
    noShadowTexture_ = depthTexture(1, 1);

    // Kept to be compared by address with each material's shader, which is how mirrors and
    // particles are told from ordinary surfaces.
    mirrorShader_ = Shader::find("Mirror");
    particleShader_ = Shader::find("Particle");
    batches_ = std::make_unique<StaticBatches>(mirrorShader_, particleShader_);
    buildPictures();
    return true;
}

// Keeps the target while the size is unchanged; otherwise the texture and the depth buffer are
// made anew and attached to the same framebuffer. On failure sceneFbo_ ends up 0, which
// beginFrame() takes as the sign to draw straight into the window.
void GlRenderer::ensureSceneTarget(int width, int height) {
    if (sceneFbo_ && sceneFboWidth_ == width && sceneFboHeight_ == height) return;
    if (!sceneFbo_) glGenFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    glGenTextures(1, &sceneColor_);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    // In the window's byte order (blue first), so that bringing it over is a copy (kDoubleVertex).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    sceneFboWidth_ = width;
    sceneFboHeight_ = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("renderer: the " + std::to_string(width) + "x" + std::to_string(height) +
                   " 3D view target cannot be drawn into; drawing at full resolution");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &sceneFbo_);
        sceneFbo_ = 0;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::ensureShadowMap(int size, int cascades) {
    // Rebuilt only when the size or the number of cascades changes, which in practice means a
    // change of quality level.
    if (shadowFbo_ && shadowSize_ == size && shadowCascades_ == cascades) return;
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    // One wide texture holds the cascades next to each other: two of 1024 make it 2048 x 1024.
    shadowTexture_ = depthTexture(size * cascades, size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is no colour attachment, so colour output and reading are both switched off for this
    // framebuffer; older drivers may otherwise report it as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
    shadowCascades_ = cascades;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("renderer: the sun's shadow map cannot be drawn into; no shadows");
        glDeleteTextures(1, &shadowTexture_);
        glDeleteFramebuffers(1, &shadowFbo_);
        // With the names at 0, drawShadows() returns before it turns any cascade on, and the frame
        // is lit without shadows.
        shadowTexture_ = shadowFbo_ = 0;
    }
}

void GlRenderer::beginFrame(int width, int height, const QualitySettings& quality) {
    // Advances first, because the cache checks further down and hiddenLastFrame() compare their
    // stored frame numbers with this one.
    ++frame_;
    skinned_.beginFrame();
    passes_ = draws_ = shadowDraws_ = culled_ = spritesDrawn_ = 0;
    triangles_ = shadowTriangles_ = 0;
    hadScreenPass_ = false;
    shadowsDrawn_ = false;
    quality_ = quality;
    profile_ = qualityProfile(quality.level);
    screenWidth_ = width > 0 ? width : 1;
    screenHeight_ = height > 0 ? height : 1;
    const float scale = math::clamp(quality.renderScale, 0.5f, 1.0f);
    // At half (the least), each pixel of the view covers 2 x 2 of the window's; an odd row or column
    // of the window takes half a pixel more of the view, past the window's edge.
    doubled_ = scale <= 0.5f;
    // A window 1281 pixels wide gives a view of 641, which covers 1282 when doubled. At other
    // scales the size is rounded and kept at 1 or more: 1280 at 0.75 gives 960.
    sceneWidth_ = doubled_
                      ? (screenWidth_ + 1) / 2
                      : std::max(1, static_cast<int>(std::lround(static_cast<float>(screenWidth_) * scale)));
    sceneHeight_ =
        doubled_ ? (screenHeight_ + 1) / 2
                 : std::max(1, static_cast<int>(std::lround(static_cast<float>(screenHeight_) * scale)));
    scaled_ = sceneWidth_ != screenWidth_ || sceneHeight_ != screenHeight_;
    if (scaled_) ensureSceneTarget(sceneWidth_, sceneHeight_);
    // The view target could not be made, so the frame falls back to the window's full size.
    if (scaled_ && !sceneFbo_) {
        scaled_ = false;
        sceneWidth_ = screenWidth_;
        sceneHeight_ = screenHeight_;
    }
    // The map is keyed by address, which says nothing about whether the texture still lives; the
    // weak pointer does. Explicitly destroyed textures give up their target even while someone
    // still holds them.
    for (auto it = targets_.begin(); it != targets_.end();) {
        const auto texture = it->second.texture.lock();
        if (!texture || texture->isDestroyed()) {
            release(it->second);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = triangleMeshes_.begin(); it != triangleMeshes_.end();) {
        // A mesh last used in frame 100 is still there in frame 400 and goes in frame 401. The key
        // is a renderer's address and is not followed here, as that renderer may be gone.
        if (it->second.lastUsed + kMeshKeepFrames < frame_) {
            release(it->second.gpu);
            it = triangleMeshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (it->second.frame + kMeshKeepFrames < frame_) {
            glDeleteQueries(static_cast<GLsizei>(it->second.queries.size()), it->second.queries.data());
            it = watches_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame_ % 60 == 0) textures_.collect();
    if (batches_) batches_->forget(frame_, kMeshKeepFrames);
    // Clearing depth obeys the depth mask, so writing has to be on or the old depths would
    // survive.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth_, screenHeight_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scaled_) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, sceneWidth_, sceneHeight_);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

GlRenderer::Target* GlRenderer::targetFor(const std::shared_ptr<RenderTexture>& texture) {
    Target& t = targets_[texture.get()];
    // With the 3D view at half the window's size, what cameras draw into textures (a mirror's
    // reflection) is drawn at half their size as well: it is seen through the view.
    const int divisor = doubled_ ? 2 : 1;
    const int width = std::max(1, texture->width() / divisor),
              height = std::max(1, texture->height() / divisor);
    // The held texture is compared as well as the size, because a new texture can be allocated at
    // the address of an old one and would otherwise inherit its picture.
    const bool same = t.texture.lock() == texture && t.width == width && t.height == height &&
                      t.depthBits == texture->depthBits();
    if (same && t.fbo) return &t;
    release(t);
    t.texture = texture;
    t.width = width;
    t.height = height;
    t.depthBits = texture->depthBits();
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    // Zero bits ask for no depth buffer at all. drawPass() notices the missing attachment and
    // switches the depth test off for that target.
    if (t.depthBits > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, t.depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                              t.width, t.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("renderer: render texture \"" + texture->name() + "\" " + std::to_string(t.width) + "x" +
                   std::to_string(t.height) + " cannot be drawn into (framebuffer status " +
                   std::to_string(status) + ")");
        // Releasing sets the framebuffer name to 0, so the entry cannot pass for a finished target
        // later. The null result makes drawPass() leave this pass out.
        release(t);
        return nullptr;
    }
    return &t;
}

// Looks the target up without creating one, so sampling a render texture that no camera has drawn
// yet gives black. The held texture is compared too, against an address that has been reused.
GLuint GlRenderer::colorTextureOf(const std::shared_ptr<Texture>& texture) {
    if (!texture) return blackTexture_;
    auto it = targets_.find(texture.get());
    if (it == targets_.end() || !it->second.color || it->second.texture.lock() != texture)
        return blackTexture_;
    return it->second.color;
}

// A material's picture: an image from assets/, or what a camera drew into a render texture.
GLuint GlRenderer::textureOf(const std::shared_ptr<Texture>& texture) {
    if (!texture) return 0;
    if (auto image = std::dynamic_pointer_cast<ImageTexture>(texture)) return textures_.get(image);
    return colorTextureOf(texture);
}

// Picks from four caches: triangle meshes by renderer, kinds that bake their size by exact size
// and roundness, shared unit shapes, and unit shapes with another number of segments. The renderer
// keeps ownership of the result. Its matrix has to come from modelOf(), which applies the size
// exactly where the mesh does not already contain it.
const GlRenderer::GpuMesh* GlRenderer::meshFor(const Renderer& renderer, const Mat4& localToWorld) {
    const Mesh& mesh = renderer.mesh();
    if (mesh.kind == PrimitiveKind::Triangles) {
        TriangleMesh& entry = triangleMeshes_[&renderer];
        // Uploaded again when the address of the vertices or either count differs from what was
        // sent last, or when nothing has been sent yet.
        if (entry.vertexData != mesh.vertices.data() || entry.vertexCount != mesh.vertices.size() ||
            entry.indexCount != mesh.indices.size() || !entry.gpu.vao) {
            release(entry.gpu);
            entry.gpu = upload(buildTriangleMesh(mesh));
            entry.vertexData = mesh.vertices.data();
            entry.vertexCount = mesh.vertices.size();
            entry.indexCount = mesh.indices.size();
        }
        // Marks the mesh as in use; without this beginFrame() would drop and rebuild it every few
        // seconds.
        entry.lastUsed = frame_;
        return &entry.gpu;
    }
    const int segments = segmentsFor(mesh, localToWorld);
    if (bakesSize(mesh.kind)) {
        GpuMesh& m = capsules_[{mesh.size.x, mesh.size.y, mesh.size.z, segments}];
        if (!m.vao) m = upload(buildPrimitive(mesh.kind, mesh.size, segments));
        return &m;
    }
    // The usual roundness has its unit mesh ready from init(); other segment counts are built on
    // first use and then kept.
    if (segments == kRoundSegments) return &primitives_[static_cast<int>(mesh.kind)];
    GpuMesh& m = rounds_[{mesh.kind, segments}];
    if (!m.vao) m = upload(buildPrimitive(mesh.kind, Vec3::one(), segments));
    return &m;
}

// The sky's gradient and clouds into its map, once.
void GlRenderer::bakeSky() {
    constexpr int kWidth = 1024, kHeight = 512; // a third of a degree a texel, as round as up
    // This runs in the middle of a pass, from drawSky(), so the framebuffer and viewport in use
    // are remembered and put back before returning.
    GLint previousFbo = 0, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGenTextures(1, &skyMap_);
    glBindTexture(GL_TEXTURE_2D, skyMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The azimuth repeats, since the sky's rotation carries u past 1, while the elevation is
    // clamped so that filtering at the zenith does not blend in the ground.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindVertexArray(emptyVao_);
    glUseProgram(skyBake_.id);
    glUniform2f(glGetUniformLocation(skyBake_.id, "uSize"), static_cast<float>(kWidth),
                static_cast<float>(kHeight));
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyMap_, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glDeleteFramebuffers(1, &fbo);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // drawSky() goes on to set uniforms of the sky program, so it has to be in use again.
    glUseProgram(sky_.id);
}

void GlRenderer::drawSky(const RenderPass& pass, const Material* sky) {
    Mat4 view = pass.worldToCamera;
    view.at(0, 3) = view.at(1, 3) = view.at(2, 3) = 0; // the dome moves with the camera
    const Mat4 viewProj = pass.projection * view;
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.viewProj, 1, GL_FALSE, viewProj.m);
    if (!skyMap_) bakeSky();
    // Degrees to whole turns, the unit of u in the sky map: 90 degrees shifts the lookup by 0.25.
    glUniform1f(sky_.turn, sky->getFloat("_Rotation") / 360.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, skyMap_);
    glUniform1i(sky_.sky, 0);
    const Color tint = skyTint(*sky);
    glUniform4f(sky_.tint, tint.r, tint.g, tint.b, tint.a);
    glUniform1f(sky_.exposure, skyExposure(*sky));
    glUniform3f(sky_.sunDir, kSunDirection.x, kSunDirection.y, kSunDirection.z);
    glEnable(GL_DEPTH_TEST);
    // The shader puts the dome exactly on the far plane, at the same depth as a cleared pixel. It
    // passes only with less-or-equal, and only where no solid item has written a nearer depth.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // The camera is inside the dome and sees the back of its triangles, which culling would
    // remove.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const GpuMesh& dome = primitives_[static_cast<int>(PrimitiveKind::Sphere)];
    glBindVertexArray(dome.vao);
    glDrawElements(GL_TRIANGLES, dome.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws_;
    glDepthMask(GL_TRUE);
}

// Unit shapes get their size from the matrix: a box of size (2, 1, 1) is the unit box scaled by
// that before localToWorld. Triangle meshes and kinds that bake their size already have it in
// their vertices, and scaling them here would apply it twice.
Mat4 GlRenderer::modelOf(const DrawItem& item) const {
    const Mesh& mesh = item.renderer.get()->mesh();
    const bool scaled = mesh.kind != PrimitiveKind::Triangles && !bakesSize(mesh.kind);
    return scaled ? item.localToWorld * Mat4::scaling(mesh.size) : item.localToWorld;
}

// With fogCuts on, a sphere is dropped once even its nearest point lies beyond the end of the fog:
// with fogEnd 120 and a radius of 5, when its centre is more than 125 from the eye. What is left
// is tested against frustum_, which drawPass() sets before any call.
bool GlRenderer::inView(Vec3 centre, float radius, Vec3 eye) const {
    if (profile_.fogCuts &&
        (centre - eye).sqrLength() > (profile_.fogEnd + radius) * (profile_.fogEnd + radius))
        return false;
    return frustum_.reaches(centre, radius);
}

// The distance from the eye that one draw of a cell's pieces in view spans at most.
constexpr float kMergedDepthSpan = 16;

// The pass's items in view, solid ones nearest first (what is hidden costs the rasterizer little) and
// see-through ones farthest first; each marked by whether the pass's point lights reach it.
void GlRenderer::collect(const RenderSystem& system, const RenderPass& pass, Vec3 eye,
                         const FrameLighting& lighting) {
    opaque_.clear();
    transparent_.clear();
    inFront_.clear();
    const auto& items = system.drawItems();
    const auto& materials = system.drawMaterials();
    for (std::uint32_t i = pass.firstItem; i < pass.firstItem + pass.itemCount && i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const Renderer* renderer = item.renderer.get();
        // Items merged into a static cell are drawn with that cell further down; taking them here
        // as well would draw them twice.
        if (!renderer || isMerged(i)) continue;
        if (dynamic_cast<const SkinnedMeshRenderer*>(renderer)) {
            // A character makes a single record however many materials it has, since drawRecords()
            // queues it whole.
            if (item.materialCount == 0) continue;
            if (!inView({item.localToWorld.at(0, 3), item.localToWorld.at(1, 3), item.localToWorld.at(2, 3)},
                        SkinnedMeshRenderer::kBoundingRadius * largestScale(item.localToWorld), eye)) {
                ++culled_;
                continue;
            }
            const Vec3 at{item.localToWorld.at(0, 3), item.localToWorld.at(1, 3), item.localToWorld.at(2, 3)};
            (renderer->drawnInFront() && !pass.target ? inFront_ : opaque_)
                .push_back({(at - eye).length(), i, item.firstMaterial});
            continue;
        }
        const GpuMesh* gpu = meshFor(*renderer, item.localToWorld);
        if (!gpu || gpu->indexCount == 0) continue;
        const Mat4 model = modelOf(item);
        if (!inView({model.at(0, 3), model.at(1, 3), model.at(2, 3)}, gpu->radius * largestScale(model),
                    eye)) {
            ++culled_;
            continue;
        }
        const Vec3 centre{model.at(0, 3), model.at(1, 3), model.at(2, 3)};
        // Measured to the item's origin rather than its nearest surface, which is close enough for
        // ordering.
        const float distance = (centre - eye).length();
        const bool flashLit = reachedByPointLight(lighting, centre, gpu->radius * largestScale(model));
        // One record for each material, and each of them draws the whole mesh.
        for (std::uint32_t k = item.firstMaterial;
             k < item.firstMaterial + item.materialCount && k < materials.size(); ++k) {
            const Material& material = *materials[k];
            const char* colorName = &material.shader() == particleShader_ ? "_TintColor" : "_Color";
            const Color color =
                material.isSet(colorName, ShaderPropertyType::Color) ? material.getColor(colorName) : Color{};
            // Drawing in front applies only on the screen; in a reflection the item is sorted
            // among the others. It also takes precedence over the see-through test in the choice
            // below.
            const bool inFront = renderer->drawnInFront() && !pass.target;
            (inFront            ? inFront_
             : color.a < 0.999f ? transparent_
                                : opaque_)
                .push_back({distance, i, k, false, 0, 0, flashLit});
        }
    }
    // Shared by all merged records of the pass, which refer to it by first index and count. It
    // must not be cleared again until the lists have been drawn.
    ranges_.clear();
    if (staticBatching_ && batches_) {
        // Each group of a cell as one record of its pieces in view, nearest first, as near as its nearest.
        const auto& cells = batches_->cells();
        for (std::uint32_t c = 0; c < cells.size(); ++c) {
            const StaticBatches::Cell& cell = cells[c];
            // Cells with nothing merged in them, or on layers this camera does not draw, are
            // passed over without being counted as culled.
            if (cell.groups.empty() || !StaticBatches::seenBy(cell, passMask_)) continue;
            if (!inView(cell.centre, cell.radius, eye)) {
                ++culled_;
                continue;
            }
            for (std::uint32_t g = 0; g < cell.groups.size(); ++g) {
                const StaticBatches::Group& group = cell.groups[g];
                pieces_.clear();
                StaticBatches::visiblePieces(
                    cell, group.firstPiece, group.firstPiece + group.pieceCount,
                    [&](Vec3 centre, float radius) { return inView(centre, radius, eye); }, pieces_);
                if (pieces_.empty()) continue;
                // Those a flash lights, then the rest, each nearest first.
                const auto unlit =
                    std::stable_partition(pieces_.begin(), pieces_.end(), [&](std::uint32_t k) {
                        return reachedByPointLight(lighting, cell.pieces[k].centre, cell.pieces[k].radius);
                    });
                // The number of pieces within a flash's reach, which stand first after the
                // partition. Drawing them apart means that only they pay for the program with
                // point lights.
                const auto lit = static_cast<std::size_t>(unlit - pieces_.begin());
                for (const bool flashLit : {true, false}) {
                    const std::span<std::uint32_t> part =
                        flashLit ? std::span(pieces_).first(lit) : std::span(pieces_).subspan(lit);
                    StaticBatches::nearestFirst(cell, part, eye);
                    // A draw for each stretch of distance, so pieces far apart (the large cell's) take
                    // their turn among the other cells' as single pieces would.
                    std::size_t from = 0;
                    while (from < part.size()) {
                        // A stretch is measured from its own first piece: at distances 5, 12, 20
                        // and 22 the first three share a draw, being below 5 + 16, and 22 starts
                        // the next one.
                        const float nearest = (cell.pieces[part[from]].centre - eye).length();
                        std::size_t to = from + 1;
                        while (to < part.size() &&
                               (cell.pieces[part[to]].centre - eye).length() < nearest + kMergedDepthSpan)
                            ++to;
                        const auto first = static_cast<std::uint32_t>(ranges_.size());
                        StaticBatches::join(cell, part.subspan(from, to - from), false, ranges_);
                        // In a merged record the item field holds the cell's index and the
                        // material field the group's index in that cell, unlike in an ordinary
                        // record. drawRecords() tells them apart by the merged flag.
                        opaque_.push_back({nearest, c, g, true, first,
                                           static_cast<std::uint32_t>(ranges_.size()) - first, flashLit});
                        from = to;
                    }
                }
            }
        }
    }
    // Sorting moves whole records, so the range indices of merged ones stay valid in whatever
    // order they end up.
    const auto nearest = [](const DrawRecord& a, const DrawRecord& b) { return a.distance < b.distance; };
    std::sort(opaque_.begin(), opaque_.end(), nearest);
    // Watched items after every other solid one, so their queries see all that may hide them.
    std::stable_partition(opaque_.begin(), opaque_.end(),
                          [&](const DrawRecord& r) { return r.merged || !items[r.item].watched; });
    std::sort(inFront_.begin(), inFront_.end(), nearest);
    std::sort(transparent_.begin(), transparent_.end(),
              [](const DrawRecord& a, const DrawRecord& b) { return a.distance > b.distance; });
}

void GlRenderer::drawRecords(const RenderSystem& system, const RenderPass& pass,
                             const std::vector<DrawRecord>& list) {
    const auto& items = system.drawItems();
    const auto& materials = system.drawMaterials();
    const Texture* target = pass.target.get();
    // Starts empty because the previous step may have left any program in use; afterwards the
    // program is switched only when a record needs another one.
    const Program* current = nullptr;
    for (const DrawRecord& record : list) {
        if (record.merged) {
            // World-space triangles with their texture coordinates laid out when merged.
            const StaticBatches::Group& group = batches_->cells()[record.item].groups[record.material];
            const LitPrograms& set = record.flashLit ? *shading_ : *flashless_;
            // A group with a material of its own is drawn by the ordinary lit program. Without
            // one, its vertices carry colour and picture layer, which only the merged program
            // reads.
            const Program& p = group.material ? set.lit : set.merged;
            if (current != &p) {
                glUseProgram(p.id);
                current = &p;
            }
            if (group.twoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            static const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            glUniformMatrix4fv(p.model, 1, GL_FALSE, Mat4::identity().m);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, identity3);
            // A zero tile width makes the vertex shader take the coordinates stored in the
            // vertices.
            glUniform2f(p.tile, 0, 0);
            if (group.material) {
                setSurface(p, *group.material, false, false);
            } else {
                glUniform1f(p.lit, 1.0f);
                // Texture units have fixed roles here: 0 for a mirror's reflection, 1 for the
                // material's picture, 2 for the merged pictures and 3 for the shadow map.
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D_ARRAY, pictures_);
                glUniform1i(p.pictures, 2);
            }
            glBindVertexArray(cellMeshes_[record.item].surface.vao);
            triangles_ += drawRanges(std::span(ranges_).subspan(record.firstRange, record.rangeCount));
            ++draws_;
            continue;
        }
        const DrawItem& item = items[record.item];
        const Renderer* renderer = item.renderer.get();
        if (const auto* character = dynamic_cast<const SkinnedMeshRenderer*>(renderer)) {
            const Material& material = *materials[record.material];
            const Color color =
                material.isSet("_Color", ShaderPropertyType::Color) ? material.getColor("_Color") : Color{};
            // Only queued at this point; the flush at the end of the list draws all its characters
            // together, after the other records.
            skinned_.queue(*character, item.localToWorld, color);
            continue;
        }
        const Mesh& mesh = renderer->mesh();
        const GpuMesh* gpu = meshFor(*renderer, item.localToWorld);
        const Mat4 model = modelOf(item);
        const Material& material = *materials[record.material];
        const bool particle = &material.shader() == particleShader_;
        const bool isMirror = &material.shader() == mirrorShader_;
        const LitPrograms& set = record.flashLit ? *shading_ : *flashless_;
        const Program& p = isMirror ? set.mirror : set.lit;
        if (current != &p) {
            glUseProgram(p.id);
            current = &p;
        }
        float normalMatrix[9];
        normalMatrixOf(model, normalMatrix);
        // Triangle meshes come with whatever winding their author used: both sides are drawn.
        if (mesh.kind == PrimitiveKind::Triangles)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        const bool scaled = mesh.kind != PrimitiveKind::Triangles && !bakesSize(mesh.kind);
        // The vertex shader multiplies unit positions by this to lay tiles out in metres; it is 1
        // for meshes that already contain their size.
        const Vec3 meshSize = scaled ? mesh.size : Vec3::one();
        glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normalMatrix);
        glUniform3f(p.meshSize, meshSize.x, meshSize.y, meshSize.z);
        setSurface(p, material, particle, true);
        if (isMirror) {
            const Mat4 proj = material.getMatrix("_ProjMatrix");
            glUniformMatrix4fv(p.projMatrix, 1, GL_FALSE, proj.m);
            // A mirror's projection expects positions in its object's space with scale applied, so
            // the mesh's size and the object's scale are both multiplied in.
            const Vec3 objectScale = renderer->transform().lossyScale();
            glUniform3f(p.localScale, meshSize.x * objectScale.x, meshSize.y * objectScale.y,
                        meshSize.z * objectScale.z);
            const auto& reflection = material.getTexture("_ReflectionTex");
            // Never sample the texture being drawn into.
            const GLuint texture = reflection.get() == target ? blackTexture_ : colorTextureOf(reflection);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(p.reflection, 0);
        }
        glBindVertexArray(gpu->vao);
        // Only watched items get a query. It records whether any sample passed the depth test,
        // which hiddenLastFrame() reads a frame later. collect() has put these items last among
        // the solid ones, so what may hide them has been drawn by then.
        const GLuint query = item.watched ? watchQuery(*renderer, pass.cameraId) : 0;
        if (query) glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        if (query) glEndQuery(GL_ANY_SAMPLES_PASSED);
        ++draws_;
        triangles_ += gpu->indexCount / 3;
    }
    // The list's characters, a draw for each model.
    draws_ += skinned_.flush(skinnedView_);
}

// Keeps a small pool of queries for each renderer and camera. The first request in a new frame
// starts over from the pool's beginning, and further ones, say for a second material, each get
// another query, growing the pool when it runs out. Starting over is what ends the usefulness of
// last frame's results.
GLuint GlRenderer::watchQuery(const Renderer& renderer, int cameraId) {
    Watch& watch = watches_[{&renderer, cameraId}];
    if (watch.frame != frame_) {
        watch.frame = frame_;
        watch.used = 0;
    }
    if (watch.used == watch.queries.size()) {
        GLuint query = 0;
        glGenQueries(1, &query);
        watch.queries.push_back(query);
    }
    return watch.queries[watch.used++];
}

bool GlRenderer::hiddenLastFrame(const Renderer& renderer, int cameraId) const {
    const auto it = watches_.find({&renderer, cameraId});
    // Only results from the frame just before count. An item that was culled, newly watched or
    // already drawn again this frame has none, and is reported as seen, so the question has to be
    // asked after beginFrame() and before the item's next draw.
    if (it == watches_.end() || it->second.frame + 1 != frame_ || it->second.used == 0) return false;
    for (std::size_t k = 0; k < it->second.used; ++k) {
        // Starting from "passed" keeps the item visible should no result be written. A single
        // query with a visible sample settles it; hidden requires all of them to have none.
        GLuint available = 0, passed = 1;
        glGetQueryObjectuiv(it->second.queries[k], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) return false; // not waited for: the frame goes on as if seen
        glGetQueryObjectuiv(it->second.queries[k], GL_QUERY_RESULT, &passed);
        if (passed) return false;
    }
    return true;
}

// The material's colour and picture; `tiled`: the vertex stage lays the picture out by _TileWidth and
// _TileHeight (merged pieces come with theirs laid out already).
void GlRenderer::setSurface(const Program& p, const Material& material, bool particle, bool tiled) {
    const char* colorName = particle ? "_TintColor" : "_Color";
    const Color color =
        material.isSet(colorName, ShaderPropertyType::Color) ? material.getColor(colorName) : Color{};
    // The colour is squared into linear terms, while alpha is a coverage and passes through
    // unchanged.
    const Vec3 linear = toLinear(color);
    glUniform4f(p.color, linear.x, linear.y, linear.z, color.a);
    // Particles are not lit. The shader then only takes the square root of the colour, which
    // undoes the squaring above and shows the tint as given.
    glUniform1f(p.lit, particle ? 0.0f : 1.0f);
    const float tileW = tiled ? material.getFloat("_TileWidth") : 0, tileH = material.getFloat("_TileHeight");
    // A missing height falls back to the width, so a width of 4 alone gives 4 x 4 tiles. A width
    // of 0 turns tiling off and the mesh's own coordinates are used.
    glUniform2f(p.tile, tileW, tileH > 0 ? tileH : tileW);
    const GLuint mainTex = textureOf(material.getTexture("_MainTex"));
    glActiveTexture(GL_TEXTURE1);
    // Some texture is bound in every case, so the sampler has something valid behind it; uTextured
    // decides whether the shader looks at it.
    glBindTexture(GL_TEXTURE_2D, mainTex ? mainTex : whiteTexture_);
    glUniform1i(p.mainTex, 1);
    glUniform1f(p.textured, mainTex ? 1.0f : 0.0f);
}

// The sun's view of every solid item near the screen camera, once a frame, into each cascade's half.
// The merged static pieces come from each cascade's cache (updateShadowCache) when it can be kept;
// what moves (people, cars, pieces on their own) is drawn over them every frame.
void GlRenderer::drawShadows(const RenderSystem& system, const RenderPass& pass) {
    // Set before the early returns below, so that a second screen pass in this frame does not try
    // again.
    shadowsDrawn_ = true;
    // Stays 0 until the end of the method, so that each early return leaves the frame lit without
    // shadows.
    lighting_.shadowCascades = 0;
    // A lower quality level uses fewer cascades; the caches of the others are freed instead of
    // holding their textures.
    for (int c = std::max(profile_.shadowCascades, 0); c < kMaxShadowCascades; ++c)
        release(shadowCaches_[c]);
    if (profile_.shadowCascades <= 0) return;
    ensureShadowMap(profile_.shadowSize, profile_.shadowCascades);
    if (!shadowFbo_) return;
    const Mat4 toWorld = pass.worldToCamera.inverse();
    const Vec3 eye{toWorld.at(0, 3), toWorld.at(1, 3), toWorld.at(2, 3)};
    // The third column of the camera-to-world matrix, used unnegated as the way the camera looks.
    const Vec3 forward = Vec3{toWorld.at(0, 2), toWorld.at(1, 2), toWorld.at(2, 2)}.normalized();
    const auto& items = system.drawItems();
    const auto& materials = system.drawMaterials();
    const bool merged = staticBatching_ && batches_;

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the sun, more on steep slopes, so that surfaces do not
    // shade themselves. updateShadowCache() draws under the same state, which keeps cached depths
    // like freshly drawn ones.
    glPolygonOffset(1.5f, 2.0f);
    bool cleared = false;
    for (int c = 0; c < shadowCascades_; ++c) {
        // A square round the view out to the cascade's distance, with room for the frustum's corners.
        const float reach = profile_.shadowDistance[c];
        // For a distance of 25 m the square is centred 12.5 m ahead of the eye and is 31 m on a
        // side.
        const float radius = reach * 0.62f;
        const SunGrid sun(kSunDirection, 2 * radius / static_cast<float>(shadowSize_));
        const Vec3 centre = eye + forward * (reach * 0.5f);
        // Placing the square on whole texels of a grid fixed to the sun keeps shadow edges from
        // crawling as the camera moves. It is also what allows kept depths to be copied over texel
        // for texel.
        const auto [cx, cy] = sun.texelOf(centre);
        const TexelRect live{cx - shadowSize_ / 2, cy - shadowSize_ / 2, shadowSize_, shadowSize_};
        const ShadowCache* cache =
            merged && shadowCaching_ ? updateShadowCache(c, sun, eye, live, reach) : nullptr;
        // With a cache, the depth centre and range have to be the ones its contents were drawn
        // with, or the moving items drawn next would not compare with the copied depths.
        const Mat4 box = cache ? sun.view(live, cache->depthCentre, cache->depthRange)
                               : sun.view(live, dot(sun.f, centre), kShadowDepthRange);
        lighting_.shadowMatrix[c] = box;
        // The shader moves its lookup this far along the normal: with texels of 3 cm, about 4.5
        // cm.
        lighting_.shadowOffset[c] = sun.texel * 1.5f;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        if (cache) {
            // The static pieces' depth as kept, then what moves over it.
            stored_.clear();
            // The square may lie in several places in the cache's texture. Each entry gives its
            // place there and its rectangle on the sun's grid; subtracting the corner of the
            // square gives the target texel. In cascade 1 of 1024 texels, a piece that starts 200
            // texels into the square lands at x = 1224.
            cache->window.stored(live, stored_);
            for (const ShadowWindow::Stored& s : stored_)
                glCopyImageSubData(cache->texture, GL_TEXTURE_2D, 0, s.x, s.y, 0, shadowTexture_,
                                   GL_TEXTURE_2D, 0, c * shadowSize_ + s.grid.x - live.x, s.grid.y - live.y,
                                   0, s.grid.width, s.grid.height, 1);
        } else if (!cleared) {
            glViewport(0, 0, shadowSize_ * shadowCascades_, shadowSize_);
            glClear(GL_DEPTH_BUFFER_BIT);
            cleared = true;
        }
        // Confines the cascade's drawing to its own part of the shared texture.
        glViewport(c * shadowSize_, 0, shadowSize_, shadowSize_);
        glUseProgram(depth_.id);
        const Mat4 viewProj = textureToClip() * box;
        glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, viewProj.m);
        const Vec2 extent{2 * radius, 2 * radius};
        for (std::uint32_t i = pass.firstItem; i < pass.firstItem + pass.itemCount && i < items.size(); ++i) {
            const DrawItem& item = items[i];
            const Renderer* renderer = item.renderer.get();
            if (!renderer || item.materialCount == 0 || isMerged(i)) continue;
            if (const auto* character = dynamic_cast<const SkinnedMeshRenderer*>(renderer)) {
                const Vec3 at{item.localToWorld.at(0, 3), item.localToWorld.at(1, 3),
                              item.localToWorld.at(2, 3)};
                if (reachesSunView(box, extent, at, SkinnedMeshRenderer::kBoundingRadius))
                    skinned_.queue(*character, item.localToWorld, {});
                continue;
            }
            // The first material decides for the whole mesh whether it casts a shadow.
            const Material& material = *materials[item.firstMaterial];
            // Particles and mirrors cast none, and neither do see-through surfaces, by the same
            // alpha limit that collect() uses.
            if (&material.shader() == particleShader_ || &material.shader() == mirrorShader_) continue;
            if (material.isSet("_Color", ShaderPropertyType::Color) && material.getColor("_Color").a < 0.999f)
                continue;
            // The same cached mesh as the lit pass uses; asking for it here also counts as use and
            // keeps a triangle mesh alive.
            const GpuMesh* gpu = meshFor(*renderer, item.localToWorld);
            if (!gpu || gpu->indexCount == 0) continue;
            const Mat4 model = modelOf(item);
            // Left out when wholly to one side of the cascade's square.
            if (!reachesSunView(box, extent, {model.at(0, 3), model.at(1, 3), model.at(2, 3)},
                                gpu->radius * largestScale(model)))
                continue;
            glUniformMatrix4fv(depth_.model, 1, GL_FALSE, model.m);
            glBindVertexArray(gpu->vao);
            glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
            ++shadowDraws_;
            shadowTriangles_ += gpu->indexCount / 3;
        }
        // Characters queued for this cascade are drawn now, depth only, before the view changes.
        // This switches to their own program, so the depth program has to be put back for the
        // casters after it.
        if (const int n = skinned_.flush({viewProj, {}, true})) {
            shadowDraws_ += n;
            glUseProgram(depth_.id);
        }
        // Without a cache the merged pieces are drawn straight into the cascade like everything
        // else.
        if (merged && !cache) drawStaticCasters(box, extent);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Only now do the lit programs get shadows, once every cascade has been drawn and its matrix
    // and offset are set.
    lighting_.shadowCascades = shadowCascades_;
    // The size in one cascade's own 0..1 space; the shader divides the x step by the number of
    // cascades itself.
    lighting_.shadowTexel = 1.0f / static_cast<float>(shadowSize_);
    lighting_.shadowTaps = profile_.shadowTaps;
    lighting_.shadowFade = 0.08f;
}

// The merged cells' casters in the sun view `view` (its rectangle `extent` metres across and up), each
// cell's in one draw whatever their materials; with the depth program in use.
void GlRenderer::drawStaticCasters(const Mat4& view, Vec2 extent) {
    // Expects the caller to have set the framebuffer and viewport that belong to this view. Merged
    // vertices are in world space already, hence the identity model matrix.
    glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, (textureToClip() * view).m);
    glUniformMatrix4fv(depth_.model, 1, GL_FALSE, Mat4::identity().m);
    const auto inside = [&](Vec3 centre, float r) { return reachesSunView(view, extent, centre, r); };
    const auto& cells = batches_->cells();
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const StaticBatches::Cell& cell = cells[k];
        if (cell.groups.empty() || !StaticBatches::seenBy(cell, passMask_) ||
            !inside(cell.centre, cell.radius))
            continue;
        pieces_.clear();
        // Asks for all of the cell's pieces at once rather than group by group, since materials do
        // not matter for depth. pieces_ is scratch space that collect() uses as well, at another
        // time.
        StaticBatches::visiblePieces(cell, 0, static_cast<std::uint32_t>(cell.pieces.size()), inside,
                                     pieces_);
        if (pieces_.empty()) continue;
        shadowRanges_.clear();
        // The true asks for ranges in the caster indices, which belong to the position-only
        // casters mesh bound next; those for the surface mesh would not fit it.
        StaticBatches::join(cell, pieces_, true, shadowRanges_);
        glBindVertexArray(cellMeshes_[k].casters.vao);
        shadowTriangles_ += drawRanges(shadowRanges_);
        ++shadowDraws_;
    }
}

// The cascade's cache of the static pieces' depth, brought up to date for the view's square `live`;
// null when it cannot be kept. Its window of the sun's grid is centred on the eye and reaches the
// cascade's square whichever way the view turns, with room to walk: it moves on (drawing the strip it
// newly covers) once the eye is that far from its centre, and is drawn whole again when the pieces
// change (a cell merged again), the texel size or the layers seen change, or the eye has gone so far
// along the sun's rays that the depths kept no longer fit.
const GlRenderer::ShadowCache* GlRenderer::updateShadowCache(int cascade, const SunGrid& sun, Vec3 eye,
                                                             const TexelRect& live, float reach) {
    if (!copiesImages()) return nullptr;
    ShadowCache& cache = shadowCaches_[cascade];
    const int slack = shadowSize_ / 8;
    const float texel = sun.texel;
    // The square's centre lies at most half the cascade's distance from the eye. For 25 m over
    // 1024 texels that is 413, plus 2 for rounding; with a slack of 128 the window becomes 1024 +
    // 2 * (415 + 128) = 2110 texels wide.
    const int turn = static_cast<int>(std::ceil(0.5f * reach / texel)) + 2; // the square's centre off the eye
    const int size = shadowSize_ + 2 * (turn + slack);
    if (!cache.fbo || cache.window.size() != size) {
        release(cache);
        cache.texture = depthTexture(size, size);
        glGenFramebuffers(1, &cache.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, cache.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, cache.texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            release(cache);
            return nullptr;
        }
        cache.window = ShadowWindow(size);
    }
    const auto& cells = batches_->cells();
    // The kept depths hold good only for the same texel size, the same layers and the same version
    // of every cell.
    bool same = cache.texel == texel && cache.mask == passMask_ && cache.cellVersions.size() == cells.size();
    for (std::size_t k = 0; same && k < cells.size(); ++k)
        same = cache.cellVersions[k] == cells[k].version;
    const float side = static_cast<float>(size) * texel;
    // Depths are stored relative to depthCentre, so an eye that has moved more than a window's
    // side along the sun's rays calls for a new centre and a full redraw.
    if (!same || std::fabs(dot(sun.f, eye) - cache.depthCentre) > side) cache.window.forget();
    if (!cache.window.holding()) {
        // The kept depths cover the window's ground, its tallest pieces and a side's walk along the rays.
        cache.depthCentre = dot(sun.f, eye);
        // For a window 2110 texels wide with texels of 3 cm, a side is about 64 m, which gives a
        // range of roughly 455 m.
        cache.depthRange = 4 * side + kShadowDepthRange;
        cache.texel = texel;
        cache.mask = passMask_;
        cache.cellVersions.resize(cells.size());
        // Remembers which versions the cache is about to be drawn from, for the comparison in the
        // next frame.
        for (std::size_t k = 0; k < cells.size(); ++k)
            cache.cellVersions[k] = cells[k].version;
    }
    const auto [ex, ey] = sun.texelOf(eye);
    const TexelRect held = cache.window.rect();
    exposed_.clear();
    // The window stays put while the eye is within the slack of its centre, so most frames draw
    // nothing here. Past that it is centred on the eye again, and moveTo() lists the rectangles
    // whose contents are new.
    if (!cache.window.holding() || std::abs(ex - (held.x + size / 2)) > slack ||
        std::abs(ey - (held.y + size / 2)) > slack)
        cache.window.moveTo(ex - size / 2, ey - size / 2, exposed_);
    if (!cache.window.holds(live)) return nullptr;
    // Everything the square needs is still held from earlier frames.
    if (exposed_.empty()) return &cache;
    glBindFramebuffer(GL_FRAMEBUFFER, cache.fbo);
    glUseProgram(depth_.id);
    // A clear ignores the viewport, so the scissor is needed to keep it from wiping the kept
    // depths around each strip.
    glEnable(GL_SCISSOR_TEST);
    stored_.clear();
    for (const TexelRect& r : exposed_)
        cache.window.stored(r, stored_);
    for (const ShadowWindow::Stored& s : stored_) {
        glViewport(s.x, s.y, s.grid.width, s.grid.height);
        glScissor(s.x, s.y, s.grid.width, s.grid.height);
        glClear(GL_DEPTH_BUFFER_BIT);
        // The view covers just this rectangle, with the cache's texel size and depth range, so the
        // strip lines up with what is kept beside it. The extent lets cells outside the strip be
        // skipped.
        drawStaticCasters(
            sun.view(s.grid, cache.depthCentre, cache.depthRange),
            {static_cast<float>(s.grid.width) * texel, static_cast<float>(s.grid.height) * texel});
        staticShadowTexels_ += static_cast<long>(s.grid.width) * s.grid.height;
    }
    glDisable(GL_SCISSOR_TEST);
    return &cache;
}

// Assigning a fresh cache also forgets the window and the cell versions, so a later use starts
// with a full redraw.
void GlRenderer::release(ShadowCache& cache) {
    if (cache.texture) glDeleteTextures(1, &cache.texture);
    if (cache.fbo) glDeleteFramebuffers(1, &cache.fbo);
    cache = ShadowCache{};
}

// Draws from whatever vertex array is bound, in a single call for all the ranges, and returns the
// number of triangles. GL wants offsets in bytes into the element buffer, and the indices are
// 32-bit, so a range starting at index 300 begins at byte 1200.
long GlRenderer::drawRanges(std::span<const StaticBatches::IndexRange> ranges) {
    rangeCounts_.clear();
    rangeOffsets_.clear();
    long triangles = 0;
    for (const StaticBatches::IndexRange& r : ranges) {
        rangeCounts_.push_back(static_cast<GLsizei>(r.count));
        rangeOffsets_.push_back(
            reinterpret_cast<const void*>(std::uintptr_t{r.first} * sizeof(std::uint32_t)));
        triangles += r.count / 3;
    }
    glMultiDrawElements(GL_TRIANGLES, rangeCounts_.data(), GL_UNSIGNED_INT, rangeOffsets_.data(),
                        static_cast<GLsizei>(ranges.size()));
    return triangles;
}

// Brings the GPU copies into line with the cells: only those whose version differs from the
// uploaded one are sent again, each as a surface mesh and a position-only mesh for shadows. A cell
// that has become empty just loses its buffers. The indices match those of batches_->cells(),
// which the drawing code relies on.
void GlRenderer::uploadCells() {
    const auto& cells = batches_->cells();
    cellMeshes_.resize(cells.size());
    cellVersions_.resize(cells.size(), 0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const StaticBatches::Cell& cell = cells[c];
        if (cellVersions_[c] == cell.version) continue;
        release(cellMeshes_[c].surface);
        release(cellMeshes_[c].casters);
        if (!cell.indices.empty()) {
            cellMeshes_[c].surface = upload(cell.vertices, cell.indices);
            cellMeshes_[c].casters = upload(cell.casters.data(), cell.casters.size() * sizeof(Vec3),
                                            sizeof(Vec3), cell.casterIndices, {{0, 3, 0}});
        }
        cellVersions_[c] = cell.version;
    }
}

void GlRenderer::drawPass(const RenderSystem& system, const RenderPass& pass) {
    if (!ready_) return;
    ++passes_;
    const Camera* passCamera = pass.camera.get();
    // A pass without a camera sees all layers.
    passMask_ = passCamera ? passCamera->cullingMask() : ~0u;
    if (staticBatching_) {
        // Comes before shadows and collecting, since both read the cells, and the upload has to
        // follow the update. The callback may register new pictures, which is why the array
        // texture is rebuilt only after it.
        batches_->update(system, pass, passMask_, frame_,
                         [this](const Material& material) { return pictureLayer(material); });
        uploadCells();
        if (picturesChanged_) buildPictures();
    }
    // The sun's shadows are drawn for the first screen pass and serve the whole frame; reflections drawn
    // with pixel lights off have none.
    if (!pass.target && !shadowsDrawn_) drawShadows(system, pass);

    // Screen passes go to the reduced view target when there is one, otherwise to the window
    // itself.
    GLuint fbo = scaled_ ? sceneFbo_ : 0;
    int width = sceneWidth_, height = sceneHeight_;
    bool depth = true;
    if (pass.target) {
        const Target* t = targetFor(pass.target);
        if (!t) return;
        fbo = t->fbo;
        width = t->width;
        height = t->height;
        depth = t->depth != 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    // Earlier drawing may have left depth writing off, and the clears below would then not touch
    // the depth buffer.
    glDepthMask(GL_TRUE);

    Color fog = pass.background;
    const bool sky = pass.clearMode == CameraClearMode::Skybox && pass.sky;
    switch (pass.clearMode) {
    case CameraClearMode::Skybox:
    case CameraClearMode::SolidColor:
        glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (sky) {
            const Color tint = skyTint(*pass.sky);
            // Tinted and exposed by the same factors as the sky shader uses, so fog and horizon
            // agree: the default tint of 0.5 with exposure 1 gives kHorizon itself.
            const float e = 2.0f * skyExposure(*pass.sky);
            fog = {kHorizon.r * tint.r * e, kHorizon.g * tint.g * e, kHorizon.b * tint.b * e, 1};
        }
        break;
    // Keeps the picture drawn so far and lets this pass draw over it.
    case CameraClearMode::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearMode::Nothing:
        break;
    }

    const Mat4 viewProj = pass.projection * pass.worldToCamera;
    // Read by inView() for the rest of the pass.
    frustum_ = Frustum::fromViewProjection(viewProj);
    const Vec3 eye = cameraPosition(pass.worldToCamera);
    // Works on a copy: it takes over the shadow setup from drawShadows(), while the pass's own
    // changes, such as dropping the shadows for a plain reflection, do not reach later passes.
    FrameLighting lighting = lighting_;
    lighting.sunDirection = kSunDirection;
    lighting.sunColor = kSunColor;
    lighting.skyAmbient = kSkyAmbient;
    lighting.groundAmbient = kGroundAmbient;
    lighting.fogColor = {fog.r, fog.g, fog.b};
    lighting.fogStart = profile_.fogStart;
    lighting.fogEnd = profile_.fogEnd;
    lighting.cameraPosition = eye;
    lighting.exposure = kExposure;
    lighting.pointLights = 0;
    // A reflection that asks for no pixel lights gets neither shadows nor flashes, which also
    // picks the cheapest programs for it.
    if (pass.target && pass.pixelLightCount == 0) {
        lighting.shadowCascades = 0;
    } else if (effectsSource_ && profile_.flashLights > 0) {
        FlashLight flashes[kMaxPointLights];
        // The span passes on how many lights fit: the quality level's number, but no more than the
        // arrays in FrameLighting hold.
        const std::size_t lit = effectsSource_->flashLights(
            eye,
            std::span(flashes, static_cast<std::size_t>(std::min(profile_.flashLights, kMaxPointLights))));
        for (std::size_t i = 0; i < lit; ++i) {
            lighting.pointPosition[i] = flashes[i].position;
            lighting.pointColor[i] = kFlashLight * flashes[i].strength;
        }
        lighting.pointLights = static_cast<int>(lit);
        lighting.pointRange = kFlashRange;
    }
    glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
    glBindTexture(GL_TEXTURE_2D, lighting.shadowCascades > 0 ? shadowTexture_ : noShadowTexture_);
    // Built for the pass's shadows and point lights: a pass without them pays for no lookup, nor does
    // what lies beyond the flashes' reach.
    shading_ = litPrograms(lighting.shadowCascades, lighting.shadowTaps, lighting.pointLights > 0);
    if (!shading_) return;
    // A second set without point lights for whatever the flashes do not reach. Both pointers are
    // used until the pass ends, so the map behind them must not move its entries when it grows.
    flashless_ = lighting.pointLights > 0 ? litPrograms(lighting.shadowCascades, lighting.shadowTaps, false)
                                          : shading_;
    if (!flashless_) return;
    // Uniform values belong to their program, so each one the pass may use is given the view and
    // the lighting before anything is drawn.
    for (const LitPrograms* set : {shading_, flashless_})
        for (const Program* p : {&set->lit, &set->mirror, &set->merged}) {
            glUseProgram(p->id);
            glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, viewProj.m);
            p->lighting.set(lighting);
        }
    // Used by the flush at the end of every drawRecords() call, so the characters get the same
    // view and light as the rest.
    skinnedView_ = {viewProj, lighting, false};
    if (depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    // A mirrored view turns the winding of every triangle round; without this switch, culling
    // would remove the faces that should be seen.
    glFrontFace(pass.invertCulling ? GL_CW : GL_CCW);
    glDisable(GL_BLEND);
    collect(system, pass, eye, lighting);
    drawRecords(system, pass, opaque_);
    if (sky) {
        drawSky(pass, pass.sky.get());
        glFrontFace(pass.invertCulling ? GL_CW : GL_CCW);
        // drawSky() switches the depth test on, which a target without a depth buffer does not
        // want for the rest of the pass.
        if (!depth) glDisable(GL_DEPTH_TEST);
    }
    // Shot effects and particle systems appear only on the screen, and only once a sprite source
    // has been set.
    if (!pass.target && sprites_) {
        effects_->draw(effectsSource_, system, passMask_, viewProj, pass.worldToCamera, *sprites_);
        spritesDrawn_ += effects_->spriteCount();
        glFrontFace(pass.invertCulling ? GL_CW : GL_CCW);
    }
    // See-through materials after the solid ones, without hiding what lies behind them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawRecords(system, pass, transparent_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // What is drawn in front (the weapon in hand) over the finished world, in a depth buffer of its own.
    if (!inFront_.empty()) {
        // The world's depths are wiped so that the weapon is not cut off by a wall it reaches
        // into. From here on the buffer holds only what is drawn in front.
        if (depth) glClear(GL_DEPTH_BUFFER_BIT);
        drawRecords(system, pass, inFront_);
    }
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!pass.target) {
        hadScreenPass_ = true;
        // Debug lines are drawn after the passes and need the view of the last one that went to
        // the screen.
        lastScreenViewProj_ = viewProj;
    }
}

void GlRenderer::drawDebugLines(const DebugLines& lines) {
    // Without a screen pass in this frame there is no current view to place the lines with.
    if (!ready_ || !hadScreenPass_ || lines.lines().empty()) return;
    lineScratch_.clear();
    for (const DebugLine& l : lines.lines())
        for (Vec3 p : {l.from, l.to})
            lineScratch_.insert(lineScratch_.end(),
                                {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    // Lines go into the same target as the 3D view, so they have to be drawn before finishScene()
    // brings it to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_ ? sceneFbo_ : 0);
    glViewport(0, 0, sceneWidth_, sceneHeight_);
    glUseProgram(lines_.id);
    glUniformMatrix4fv(lines_.viewProj, 1, GL_FALSE, lastScreenViewProj_.m);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineScratch_.size() * sizeof(float)),
                 lineScratch_.data(), GL_STREAM_DRAW);
    // Seven floats make a vertex and two vertices a line, so one line adds 14 floats and counts as
    // 2 here.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineScratch_.size() / 7));
    ++draws_;
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Needed only when the view is smaller than the window. At half size each pixel is doubled by the
// nearest-texel program; at other scales a filtered blit stretches it. In every case the window
// ends up bound with its full viewport, ready for what is drawn over the scene.
void GlRenderer::finishScene() {
    if (ready_ && scaled_ && doubled_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Exactly twice the view's size, even where that passes the window's edge by a pixel: a
        // window of 1281 gets 1282, so every texel still covers 2 x 2 pixels.
        glViewport(0, 0, 2 * sceneWidth_, 2 * sceneHeight_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(double_.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColor_);
        glUniform1i(double_.scene, 0);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
    } else if (ready_ && scaled_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, screenWidth_, screenHeight_,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth_, screenHeight_);
}

} // namespace gw::gl
