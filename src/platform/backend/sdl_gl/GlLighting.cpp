#include "platform/backend/sdl_gl/GlLighting.h"

#include <cmath>

namespace gw::gl {

namespace {

constexpr const char* kSnippet = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCameraPos;
uniform float uExposure;
uniform float uShadowCascades;
uniform mat4 uShadowMatrix[2];
uniform vec2 uShadowOffset;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowTaps;
uniform float uShadowFade;

float sunShadow(vec3 world, vec3 n) {
    // The nearer cascade where it covers the point, else the farther one; each lookup moves off the
    // surface along its normal by about a texel of its cascade, against acne on slopes.
    float index = 0.0;
    vec3 p = (uShadowMatrix[0] * vec4(world + n * uShadowOffset.x, 1.0)).xyz;
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float inside = min(edge.x, edge.y);
    if (inside <= 0.0 && uShadowCascades > 1.5) {
        index = 1.0;
        p = (uShadowMatrix[1] * vec4(world + n * uShadowOffset.y, 1.0)).xyz;
        edge = min(p.xy, 1.0 - p.xy);
        inside = min(edge.x, edge.y);
    }
    if (inside <= 0.0 || p.z >= 1.0) return 1.0;
    p.x = (p.x + index) / uShadowCascades;
    float lit;
    if (uShadowTaps > 1.5) {
        vec2 o = vec2(uShadowTexel * 0.75 / uShadowCascades, uShadowTexel * 0.75);
        lit = 0.25 * (texture(uShadowMap, p + vec3(-o.x, -o.y, 0.0)) + texture(uShadowMap, p + vec3(o.x, -o.y, 0.0)) +
                      texture(uShadowMap, p + vec3(-o.x, o.y, 0.0)) + texture(uShadowMap, p + vec3(o.x, o.y, 0.0)));
    } else {
        lit = texture(uShadowMap, p);
    }
    if (index + 1.0 < uShadowCascades) return lit;
    return mix(1.0, lit, clamp(inside / uShadowFade, 0.0, 1.0));
}

vec3 lightSurface(vec3 albedo, vec3 world, vec3 n, float occlusion) {
    float facing = dot(n, uSunDir);
    float sun = 0.0;
    if (facing > 0.0) sun = facing * (uShadowCascades > 0.5 ? sunShadow(world, n) : 1.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y) * occlusion;
    return albedo * (ambient + uSunColor * sun);
}

vec4 finishColor(vec3 light, float alpha, vec3 world) {
    vec3 x = light * uExposure;
    vec3 mapped = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    vec3 display = sqrt(mapped);
    float fog = clamp((distance(world, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    return vec4(mix(display, uFogColor, fog * fog * (3.0 - 2.0 * fog)), alpha);
}
)";

} // namespace

const char* lightingSnippet() { return kSnippet; }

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
}

void LightingUniforms::set(const FrameLighting& l) const {
    glUniform3f(sunDir_, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
    glUniform3f(sunColor_, l.sunColor.x, l.sunColor.y, l.sunColor.z);
    glUniform3f(sky_, l.skyAmbient.x, l.skyAmbient.y, l.skyAmbient.z);
    glUniform3f(ground_, l.groundAmbient.x, l.groundAmbient.y, l.groundAmbient.z);
    glUniform3f(fogColor_, l.fogColor.x, l.fogColor.y, l.fogColor.z);
    glUniform2f(fog_, l.fogStart, l.fogEnd);
    glUniform3f(camera_, l.cameraPosition.x, l.cameraPosition.y, l.cameraPosition.z);
    glUniform1f(exposure_, l.exposure);
    glUniform1f(cascades_, static_cast<float>(l.shadowCascades));
    float matrices[32];
    for (int i = 0; i < 16; ++i) {
        matrices[i] = l.shadowMatrix[0].m[i];
        matrices[16 + i] = l.shadowMatrix[1].m[i];
    }
    glUniformMatrix4fv(shadowMatrix_, 2, GL_FALSE, matrices);
    glUniform2f(shadowOffset_, l.shadowOffset[0], l.shadowOffset[1]);
    glUniform1i(shadowMap_, kShadowTextureUnit);
    glUniform1f(shadowTexel_, l.shadowTexel);
    glUniform1f(shadowTaps_, static_cast<float>(l.shadowTaps));
    glUniform1f(shadowFade_, l.shadowFade > 0 ? l.shadowFade : 1e-3f);
}

Vec3 toLinear(Color c) {
    auto f = [](float v) { return v <= 0 ? 0.0f : v * v; };
    return {f(c.r), f(c.g), f(c.b)};
}

} // namespace gw::gl
