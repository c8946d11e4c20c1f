#pragma once
// The one lighting model of every lit program (city, people, weapons): a warm sun with its shadow
// map, a cool sky ambient from above and a dim bounce from below scaled by ambient occlusion, a few
// short-lived point lights (the shots' muzzle flashes), then distance fog, a filmic tone map and gamma.
// Colours go in linear (textures and material colours are squared, a gamma of 2, cheap on a software
// rasterizer; toLinear does it for colours); what comes out is the display colour (the square root of the
// mapped light).
//
// A fragment program includes lightingSnippet() after its #version line and calls
//   vec3 lightSurface(vec3 albedo, vec3 world, vec3 normal, float occlusion)   linear light
//   vec4 finishColor(vec3 linearLight, float alpha, vec3 world)                 display colour with fog
// Its program object sets the uniforms through LightingUniforms once per pass.
#include <epoxy/gl.h>

#include <string>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

namespace gw::gl {

// Texture unit the shadow map is bound to while lit programs draw.
inline constexpr int kShadowTextureUnit = 3;
// Point lights a pass can carry.
inline constexpr int kMaxPointLights = 4;

struct FrameLighting {
    Vec3 sunDirection;  ///< unit, towards the sun
    Vec3 sunColor;      ///< linear
    Vec3 skyAmbient;    ///< linear, light from above
    Vec3 groundAmbient; ///< linear, light from below
    Vec3 fogColor;      ///< display colour the far city fades into
    float fogStart = 0, fogEnd = 1;
    Vec3 cameraPosition;
    float exposure = 1;
    int shadowCascades = 0;         ///< 0: no sun shadows; cascades lie side by side in the shadow map
    Mat4 shadowMatrix[2];           ///< world to each cascade's own texture space (0..1 in x, y and depth)
    float shadowOffset[2] = {0, 0}; ///< metres a lookup moves off the surface, per cascade
    float shadowTexel = 0;          ///< one texel of a cascade in its texture space
    int shadowTaps = 1;             ///< filtered lookups per fragment in the nearer cascade: 1 or 4
    float shadowFade = 0;           ///< share of the last cascade's edge over which shadows fade out
    int pointLights = 0;            ///< lights in use, up to kMaxPointLights
    Vec3 pointPosition[kMaxPointLights];
    Vec3 pointColor[kMaxPointLights]; ///< linear, what a surface 1 m away facing the light receives
    float pointRange = 1;             ///< metres beyond which a point light gives nothing
};

const char* lightingSnippet();
// The vertex stage's half for lighting by vertex (LIGHT_PER_VERTEX, which lightingDefines sets): after
// the #version line and the defines, then `lightVertex(world, unitNormal, occlusion)` in main; the
// fragment stage calls `vec3 lightFromVertex(vec3 albedo, vec3 world, vec3 normal)` in place of
// lightSurface (the normal only serves the point lights).
const char* lightingVertexSnippet();
// Put before either half, in both stages: the lookups built for `cascades` (0..2), `taps` (1, or 4 in
// every cascade) and point lights or none, nothing left to the uniforms, lit by vertex; what a pass
// with that setup draws with.
std::string lightingDefines(int cascades, int taps, bool pointLights);

class LightingUniforms {
  public:
    // Looks the uniforms up in a linked program that includes the snippet.
    void locate(GLuint program);
    // With the program in use.
    void set(const FrameLighting& lighting) const;

  private:
    GLint sunDir_ = -1, sunColor_ = -1, sky_ = -1, ground_ = -1, fogColor_ = -1, fog_ = -1, camera_ = -1,
          exposure_ = -1, cascades_ = -1, shadowMatrix_ = -1, shadowOffset_ = -1, shadowMap_ = -1,
          shadowTexel_ = -1, shadowTaps_ = -1, shadowFade_ = -1, pointCount_ = -1, pointPosition_ = -1,
          pointColor_ = -1, pointRange_ = -1;
};

// Display colour to linear light (gamma 2), for colours given in display terms.
Vec3 toLinear(Color c);

} // namespace gw::gl
