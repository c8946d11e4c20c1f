/*
 * Holds the GLSL text of the lighting model and hands a pass's values to the programs built from
 * it. Both snippets begin with the same common part, so the two stages declare the same uniforms
 * and place shadow lookups in the same way; the text of lightingDefines() has to stand before
 * them, because their #if blocks read its macros. After linking, LightingUniforms::locate()
 * remembers the program's uniform locations, and set() then writes a FrameLighting into them while
 * that program is in use. Colours stay linear until the shader's last step.
 */
#include "platform/backend/sdl_gl/GlLighting.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gw::gl {

namespace {

// Both stages: the sun's and the sky's uniforms, the shadow setup and what both stages compute.
constexpr const char* kCommon = R"(
uniform vec3 uSunDir;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uShadowCascades;
uniform mat4 uShadowMatrix[2];
uniform vec2 uShadowOffset;

// SUN_CASCADES (0, 1 or 2), SHADOW_TAPS (1 or 4) and POINT_LIGHTS (0 or 1) fix the lookups when the
// program is built (lightingDefines): the software rasterizer runs both sides of a branch, so what is
// left to a uniform is paid by every pixel, in use or not. Without them the uniforms decide, up to two
// cascades, four taps in the nearer and four point lights.
#ifndef SUN_CASCADES
#define SUN_CASCADES 2
#endif
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
#ifndef POINT_LIGHTS
#define POINT_LIGHTS 1
#endif

vec3 ambientLight(vec3 n, float occlusion) {
    return mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y) * occlusion;
}

// A point in a cascade's texture space, moved off the surface along its normal by about a texel of the
// cascade, against acne on slopes.
vec3 cascadePoint(int cascade, vec3 world, vec3 n) {
    float offset = cascade == 0 ? uShadowOffset.x : uShadowOffset.y;
    return (uShadowMatrix[cascade] * vec4(world + n * offset, 1.0)).xyz;
}
)";

// light() sums ambient, sun and point lights in linear terms, and finishColor() then applies
// exposure, the tone curve, a square root and the fog. Cascades share one texture side by side, so
// x is squeezed into its share: x = 0.5 in the second of two becomes (0.5 + 1) / 2 = 0.75. Only
// the last cascade fades out towards its edge; a nearer one hands over to the next. A point light
// 2 m from a surface facing it, with a range of 7, gives (1 - 4/49) squared / 4, about 0.21 of its
// colour.
constexpr const char* kFragment = R"(
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCameraPos;
uniform float uExposure;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowTaps;
uniform float uShadowFade;
uniform int uPointLights;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange;

float fourTaps(vec3 p) {
    vec2 o = vec2(uShadowTexel * 0.75 / uShadowCascades, uShadowTexel * 0.75);
    return 0.25 * (texture(uShadowMap, p + vec3(-o.x, -o.y, 0.0)) + texture(uShadowMap, p + vec3(o.x, -o.y, 0.0)) +
                   texture(uShadowMap, p + vec3(-o.x, o.y, 0.0)) + texture(uShadowMap, p + vec3(o.x, o.y, 0.0)));
}

// The nearer cascade where it covers the point (near: the point in it), else the farther one (far).
float cascadeShadow(vec3 near, vec3 far) {
#if SUN_CASCADES == 0
    return 1.0;
#else
    float index = 0.0;
    vec3 p = near;
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float inside = min(edge.x, edge.y);
#if SUN_CASCADES > 1
    if (inside <= 0.0 && uShadowCascades > 1.5) {
        index = 1.0;
        p = far;
        edge = min(p.xy, 1.0 - p.xy);
        inside = min(edge.x, edge.y);
    }
#endif
    if (inside <= 0.0 || p.z >= 1.0) return 1.0;
    p.x = (p.x + index) / uShadowCascades;
    // Four taps soften the edges (built in, in every cascade: skipping the farther one would cost a
    // branch as dear as the taps); one tap is the hardware's own 2x2 filter.
#if SHADOW_TAPS == 4
    float lit = fourTaps(p);
#elif SHADOW_TAPS == 1
    float lit = texture(uShadowMap, p);
#else
    float lit = uShadowTaps > 1.5 && index < 0.5 ? fourTaps(p) : texture(uShadowMap, p);
#endif
    if (index + 1.0 < uShadowCascades) return lit;
    return mix(1.0, lit, clamp(inside / uShadowFade, 0.0, 1.0));
#endif
}

// The point lights: inverse-square from 1 m in (held at half a metre), faded smoothly to nothing at
// their range; no shadows (they last a few frames).
vec3 pointLight(vec3 world, vec3 n) {
    vec3 sum = vec3(0.0);
#if POINT_LIGHTS
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointLights) break;
        vec3 d = uPointPos[i] - world;
        float d2 = dot(d, d);
        float window = clamp(1.0 - d2 / (uPointRange * uPointRange), 0.0, 1.0);
        float facing = max(dot(n, d) * inversesqrt(max(d2, 1e-6)), 0.0);
        sum += uPointColor[i] * (facing * window * window / max(d2, 0.25));
    }
#endif
    return sum;
}

// The sun (cosine `facing`, shadowed at the cascades' points), the ambient and the point lights.
vec3 light(vec3 albedo, vec3 ambient, float facing, vec3 near, vec3 far, vec3 world, vec3 n) {
    float sun = max(facing, 0.0);
#if SUN_CASCADES > 0
    if (facing > 0.0 && uShadowCascades > 0.5) sun *= cascadeShadow(near, far);
#endif
    vec3 sum = ambient + uSunColor * sun;
#if POINT_LIGHTS
    if (uPointLights > 0) sum += pointLight(world, n);
#endif
    return albedo * sum;
}

vec3 lightSurface(vec3 albedo, vec3 world, vec3 n, float occlusion) {
    vec3 near = vec3(0.0), far = vec3(0.0);
#if SUN_CASCADES > 0
    near = cascadePoint(0, world, n);
#endif
#if SUN_CASCADES > 1
    far = cascadePoint(1, world, n);
#endif
    return light(albedo, ambientLight(n, occlusion), dot(n, uSunDir), near, far, world, n);
}

#ifdef LIGHT_PER_VERTEX
// From lightVertex: the front face's sun cosine and cascade points, its ambient and occlusion. A back
// face (two-sided meshes) turns the cosine round and takes the ambient from the other side's.
in vec4 vSunLight;
in vec4 vAmbient;
#if SUN_CASCADES > 1
in vec3 vFarPoint;
#endif
vec3 lightFromVertex(vec3 albedo, vec3 world, vec3 n) {
    float facing = gl_FrontFacing ? vSunLight.w : -vSunLight.w;
    vec3 ambient = gl_FrontFacing ? vAmbient.rgb : (uGroundAmbient + uSkyAmbient) * vAmbient.a - vAmbient.rgb;
#if SUN_CASCADES > 1
    vec3 far = vFarPoint;
#else
    vec3 far = vec3(0.0);
#endif
    return light(albedo, ambient, facing, vSunLight.xyz, far, world, n);
}
#endif

vec4 finishColor(vec3 light, float alpha, vec3 world) {
    vec3 x = light * uExposure;
    vec3 mapped = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    vec3 display = sqrt(mapped);
    float fog = clamp((distance(world, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    return vec4(mix(display, uFogColor, fog * fog * (3.0 - 2.0 * fog)), alpha);
}
)";

// The vertex stage's half of lighting by vertex: what is linear over a flat face, or near enough on a
// curved one, is worked out at the corners.
constexpr const char* kVertex = R"(
out vec4 vSunLight;
out vec4 vAmbient;
#if SUN_CASCADES > 1
out vec3 vFarPoint;
#endif
void lightVertex(vec3 world, vec3 n, float occlusion) {
    float facing = dot(n, uSunDir);
    // The cascade points move off the side the sun lights.
    vec3 side = facing >= 0.0 ? n : -n;
    vSunLight = vec4(0.0, 0.0, 0.0, facing);
#if SUN_CASCADES > 0
    vSunLight.xyz = cascadePoint(0, world, side);
#endif
#if SUN_CASCADES > 1
    vFarPoint = cascadePoint(1, world, side);
#endif
    vAmbient = vec4(ambientLight(n, occlusion), occlusion);
}
)";

} // namespace

const char* lightingSnippet() {
    // Joined on the first call and kept for the life of the program, so the returned pointer stays
    // valid for callers that hold on to it.
    static const std::string snippet = std::string(kCommon) + kFragment;
    return snippet.c_str();
}

const char* lightingVertexSnippet() {
    // The common part has to come first: lightVertex() uses its sun direction, ambientLight() and
    // cascadePoint().
    static const std::string snippet = std::string(kCommon) + kVertex;
    return snippet.c_str();
}

// Out-of-range requests are brought to what the shader knows: (3, 2, true) gives SUN_CASCADES 2,
// SHADOW_TAPS 4 and POINT_LIGHTS 1. Every directive ends in a line break, the last one included,
// so that the source piece joined after it starts on a line of its own.
std::string lightingDefines(int cascades, int taps, bool pointLights) {
    return "#define SUN_CASCADES " + std::to_string(std::clamp(cascades, 0, 2)) + "\n#define SHADOW_TAPS " +
           std::to_string(taps > 1 ? 4 : 1) + "\n#define POINT_LIGHTS " + (pointLights ? "1" : "0") +
           "\n#define LIGHT_PER_VERTEX\n";
}

// A uniform that the linked program does not use gets location -1, which glUniform calls ignore.
// That lets set() write the full list to programs that read only part of it, such as those built
// without shadows or point lights.
void LightingUniforms::locate(GLuint program) {
    auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    sunDir_ = at("uSunDir");
    sunColor_ = at("uSunColor");
    sky_ = at("uSkyAmbient");
    ground_ = at("uGroundAmbient");
    fogColor_ = at("uFogColor");
    fog_ = at("uFog");
    camera_ = at("uCameraPos");
    exposure_ = at("uExposure");
    cascades_ = at("uShadowCascades");
    shadowMatrix_ = at("uShadowMatrix");
    shadowOffset_ = at("uShadowOffset");
    shadowMap_ = at("uShadowMap");
    shadowTexel_ = at("uShadowTexel");
    shadowTaps_ = at("uShadowTaps");
    shadowFade_ = at("uShadowFade");
    pointCount_ = at("uPointLights");
    pointPosition_ = at("uPointPos");
    pointColor_ = at("uPointColor");
    pointRange_ = at("uPointRange");
}

// glUniform writes to the program currently in use, so the one given to locate() has to be bound
// before this call.
void LightingUniforms::set(const FrameLighting& l) const {
    glUniform3f(sunDir_, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
    glUniform3f(sunColor_, l.sunColor.x, l.sunColor.y, l.sunColor.z);
    glUniform3f(sky_, l.skyAmbient.x, l.skyAmbient.y, l.skyAmbient.z);
    glUniform3f(ground_, l.groundAmbient.x, l.groundAmbient.y, l.groundAmbient.z);
    glUniform3f(fogColor_, l.fogColor.x, l.fogColor.y, l.fogColor.z);
    glUniform2f(fog_, l.fogStart, l.fogEnd);
    glUniform3f(camera_, l.cameraPosition.x, l.cameraPosition.y, l.cameraPosition.z);
    glUniform1f(exposure_, l.exposure);
    // Sent as a float because the shader divides by it and compares it with 0.5 and 1.5.
    glUniform1f(cascades_, static_cast<float>(l.shadowCascades));
    // Both cascade matrices go up in one call, which needs their 32 floats in one run; the second
    // is sent even when one cascade or none is in use.
    float matrices[32];
    for (int i = 0; i < 16; ++i) {
        matrices[i] = l.shadowMatrix[0].m[i];
        matrices[16 + i] = l.shadowMatrix[1].m[i];
    }
    glUniformMatrix4fv(shadowMatrix_, 2, GL_FALSE, matrices);
    glUniform2f(shadowOffset_, l.shadowOffset[0], l.shadowOffset[1]);
    // A sampler uniform takes a texture unit, not a texture. The renderer binds the shadow map, or
    // its stand-by depth texture, to this unit.
    glUniform1i(shadowMap_, kShadowTextureUnit);
    glUniform1f(shadowTexel_, l.shadowTexel);
    glUniform1f(shadowTaps_, static_cast<float>(l.shadowTaps));
    // The shader divides by the fade width, so a zero is replaced by a thousandth, which amounts
    // to a hard edge.
    glUniform1f(shadowFade_, l.shadowFade > 0 ? l.shadowFade : 1e-3f);
    // Held to 0..kMaxPointLights, the size of the arrays below and of the shader's own.
    const int points = l.pointLights < 0                 ? 0
                       : l.pointLights > kMaxPointLights ? kMaxPointLights
                                                         : l.pointLights;
    glUniform1i(pointCount_, points);
    // The old positions and colours stay in the program then, but with a count of 0 the shader
    // does not read them.
    if (points == 0) return;
    float positions[3 * kMaxPointLights], colors[3 * kMaxPointLights];
    for (int i = 0; i < points; ++i) {
        const Vec3 p = l.pointPosition[i], c = l.pointColor[i];
        positions[3 * i] = p.x;
        positions[3 * i + 1] = p.y;
        positions[3 * i + 2] = p.z;
        colors[3 * i] = c.x;
        colors[3 * i + 1] = c.y;
        colors[3 * i + 2] = c.z;
    }
    glUniform3fv(pointPosition_, points, positions);
    glUniform3fv(pointColor_, points, colors);
    glUniform1f(pointRange_, l.pointRange);
}

// Squares each channel, the inverse of the square root at the end of finishColor(): 0.5 becomes
// 0.25. Negative channels become 0, as squaring would make them positive, and alpha is dropped, so
// callers pass it on themselves.
Vec3 toLinear(Color c) {
    auto f = [](float v) { return v <= 0 ? 0.0f : v * v; };
    return {f(c.r), f(c.g), f(c.b)};
}

} // namespace gw::gl
