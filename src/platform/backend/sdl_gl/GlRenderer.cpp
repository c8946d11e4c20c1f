#include "platform/backend/sdl_gl/GlRenderer.h"

#include <cmath>

#include "platform/backend/sdl_gl/PrimitiveMesh.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Shader.h"

namespace gw::gl {

namespace {

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uProjMatrix;
uniform vec3 uLocalScale;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vRef;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    // A mirror's _ProjMatrix takes the position in the object's space with its scale applied.
    vRef = uProjMatrix * vec4(aPos * uLocalScale, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Shared by the lit and the mirror fragment programs.
constexpr const char* kShading = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vRef;
uniform vec4 uColor;
uniform float uLit;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPos;
out vec4 fragColor;
const vec3 kLightTravel = normalize(vec3(-0.35, -0.8, 0.45));
vec3 shade(vec3 base) {
    vec3 n = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -kLightTravel), 0.0);
    vec3 ambient = mix(vec3(0.27, 0.25, 0.23), vec3(0.46, 0.5, 0.58), 0.5 + 0.5 * n.y);
    vec3 lit = base * (ambient + vec3(1.0, 0.96, 0.88) * diffuse * 0.85);
    return mix(base, lit, uLit);
}
vec3 fogged(vec3 c) {
    float d = distance(vWorld, uCameraPos) * uFogDensity;
    return mix(uFogColor, c, clamp(exp(-d * d), 0.0, 1.0));
}
)";

constexpr const char* kLitFragmentMain = R"(
void main() { fragColor = vec4(fogged(shade(uColor.rgb)), uColor.a); }
)";

constexpr const char* kMirrorFragmentMain = R"(
uniform sampler2D uReflection;
void main() {
    vec3 reflected = textureProj(uReflection, vRef).rgb;
    fragColor = vec4(fogged(reflected * uColor.rgb), uColor.a);
}
)";

constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
out vec3 vDir;
void main() {
    vDir = aPos;
    gl_Position = (uViewProj * vec4(aPos, 1.0)).xyww;
}
)";

// The gradient is the same everywhere round; the sun and the cloud bands show the rotation.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform float uRotation;
uniform vec4 uTint;
uniform float uExposure;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float a = radians(uRotation);
    float c = cos(a), s = sin(a);
    vec3 r = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
    float h = r.y;
    vec3 zenith = vec3(0.20, 0.40, 0.78), horizon = vec3(0.74, 0.82, 0.92), ground = vec3(0.36, 0.34, 0.31);
    vec3 col = h >= 0.0 ? mix(horizon, zenith, pow(h, 0.6)) : mix(horizon, ground, pow(-h, 0.4));
    float sun = max(dot(r, normalize(vec3(0.35, 0.8, -0.45))), 0.0);
    col += vec3(1.0, 0.9, 0.7) * (pow(sun, 400.0) * 4.0 + pow(sun, 8.0) * 0.25);
    if (h > 0.0) {
        float az = atan(r.z, r.x);
        float band = sin(az * 5.0 + sin(az * 3.0) * 1.5) * sin(h * 18.0 + az * 2.0);
        float cloud = smoothstep(0.35, 0.8, band) * smoothstep(0.0, 0.15, h) * (1.0 - smoothstep(0.45, 0.8, h));
        col = mix(col, vec3(0.95), cloud * 0.6);
    }
    fragColor = vec4(col * uTint.rgb * 2.0 * uExposure, 1.0);
}
)";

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

constexpr float kFogDensity = 0.0035f; // a 300 m city fades into the haze at its far side
constexpr Color kHorizon{0.74f, 0.82f, 0.92f, 1};
constexpr std::uint64_t kMeshKeepFrames = 300;

GLuint compile(GLenum type, const char* const* sources, int count, const char* name) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, count, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        Log::error(std::string("renderer: the ") + name + " shader does not compile: " + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

void normalMatrixOf(const Mat4& model, float out[9]) {
    const Mat4 n = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[c * 3 + r] = n.at(r, c);
}

Vec3 cameraPosition(const Mat4& worldToCamera) {
    const Mat4 inv = worldToCamera.inverse();
    return {inv.at(0, 3), inv.at(1, 3), inv.at(2, 3)};
}

Color skyTint(const Material& sky) {
    return sky.isSet("_Tint", ShaderPropertyType::Color) ? sky.getColor("_Tint") : Color{0.5f, 0.5f, 0.5f, 1};
}

float skyExposure(const Material& sky) {
    return sky.isSet("_Exposure", ShaderPropertyType::Float) ? sky.getFloat("_Exposure") : 1.0f;
}

} // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    for (GpuMesh& m : primitives_)
        release(m);
    for (auto& [key, m] : capsules_)
        release(m);
    for (auto& [key, m] : triangleMeshes_)
        release(m.gpu);
    for (auto& [key, t] : targets_)
        release(t);
    for (Program* p : {&lit_, &mirror_, &sky_, &lines_})
        if (p->id) glDeleteProgram(p->id);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (blackTexture_) glDeleteTextures(1, &blackTexture_);
}

bool GlRenderer::buildProgram(Program& p, const char* name, const char* vertex, const char* fragment) {
    const char* version = "#version 330 core\n";
    const char* fragmentSources[] = {version, kShading, fragment};
    const bool shaded = fragment == kLitFragmentMain || fragment == kMirrorFragmentMain;
    GLuint vs = compile(GL_VERTEX_SHADER, &vertex, 1, name);
    GLuint fs = shaded ? compile(GL_FRAGMENT_SHADER, fragmentSources, 3, name)
                       : compile(GL_FRAGMENT_SHADER, &fragment, 1, name);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
        Log::error(std::string("renderer: the ") + name + " program does not link: " + info);
        return false;
    }
    auto at = [&](const char* u) { return glGetUniformLocation(p.id, u); };
    p.viewProj = at("uViewProj");
    p.model = at("uModel");
    p.normalMatrix = at("uNormalMatrix");
    p.color = at("uColor");
    p.lit = at("uLit");
    p.fogColor = at("uFogColor");
    p.fogDensity = at("uFogDensity");
    p.cameraPos = at("uCameraPos");
    p.projMatrix = at("uProjMatrix");
    p.localScale = at("uLocalScale");
    p.reflection = at("uReflection");
    p.rotation = at("uRotation");
    p.tint = at("uTint");
    p.exposure = at("uExposure");
    return true;
}

GlRenderer::GpuMesh GlRenderer::upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    for (const MeshVertex& v : data.vertices)
        m.radius = std::max(m.radius, v.position.length());
    return m;
}

void GlRenderer::release(GpuMesh& m) {
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = {};
}

void GlRenderer::release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
}

bool GlRenderer::init() {
    ready_ = buildProgram(lit_, "lit", kMeshVertex, kLitFragmentMain) &&
             buildProgram(mirror_, "mirror", kMeshVertex, kMirrorFragmentMain) &&
             buildProgram(sky_, "sky", kSkyVertex, kSkyFragment) &&
             buildProgram(lines_, "line", kLineVertex, kLineFragment);
    if (!ready_) return false;
    for (int k = 0; k <= static_cast<int>(PrimitiveKind::Quad); ++k)
        if (!bakesSize(static_cast<PrimitiveKind>(k)))
            primitives_[k] = upload(buildPrimitive(static_cast<PrimitiveKind>(k)));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    // What a mirror shows before its reflection exists.
    const std::uint8_t black[4] = {0, 0, 0, 255};
    glGenTextures(1, &blackTexture_);
    glBindTexture(GL_TEXTURE_2D, blackTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    mirrorShader_ = Shader::find("Mirror");
    particleShader_ = Shader::find("Particle");
    return true;
}

void GlRenderer::beginFrame(int width, int height) {
    ++frame_;
    passes_ = draws_ = culled_ = 0;
    hadScreenPass_ = false;
    screenWidth_ = width > 0 ? width : 1;
    screenHeight_ = height > 0 ? height : 1;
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
        if (it->second.lastUsed + kMeshKeepFrames < frame_) {
            release(it->second.gpu);
            it = triangleMeshes_.erase(it);
        } else {
            ++it;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth_, screenHeight_);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

GlRenderer::Target* GlRenderer::targetFor(const std::shared_ptr<RenderTexture>& texture) {
    Target& t = targets_[texture.get()];
    const bool same = t.texture.lock() == texture && t.width == texture->width() &&
                      t.height == texture->height() && t.depthBits == texture->depthBits();
    if (same && t.fbo) return &t;
    release(t);
    t.texture = texture;
    t.width = texture->width();
    t.height = texture->height();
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
        release(t);
        return nullptr;
    }
    return &t;
}

GLuint GlRenderer::colorTextureOf(const std::shared_ptr<Texture>& texture) {
    if (!texture) return blackTexture_;
    auto it = targets_.find(texture.get());
    if (it == targets_.end() || !it->second.color || it->second.texture.lock() != texture)
        return blackTexture_;
    return it->second.color;
}

const GlRenderer::GpuMesh* GlRenderer::meshFor(const Renderer& renderer) {
    const Mesh& mesh = renderer.mesh();
    if (mesh.kind == PrimitiveKind::Triangles) {
        TriangleMesh& entry = triangleMeshes_[&renderer];
        if (entry.vertexData != mesh.vertices.data() || entry.vertexCount != mesh.vertices.size() ||
            entry.indexCount != mesh.indices.size() || !entry.gpu.vao) {
            release(entry.gpu);
            entry.gpu = upload(buildTriangleMesh(mesh));
            entry.vertexData = mesh.vertices.data();
            entry.vertexCount = mesh.vertices.size();
            entry.indexCount = mesh.indices.size();
        }
        entry.lastUsed = frame_;
        return &entry.gpu;
    }
    if (bakesSize(mesh.kind)) {
        GpuMesh& m = capsules_[{mesh.size.x, mesh.size.y, mesh.size.z}];
        if (!m.vao) m = upload(buildPrimitive(mesh.kind, mesh.size));
        return &m;
    }
    return &primitives_[static_cast<int>(mesh.kind)];
}

void GlRenderer::drawSky(const RenderPass& pass, const Material* sky) {
    Mat4 view = pass.worldToCamera;
    view.at(0, 3) = view.at(1, 3) = view.at(2, 3) = 0; // the dome moves with the camera
    const Mat4 viewProj = pass.projection * view;
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1f(sky_.rotation, sky->getFloat("_Rotation"));
    const Color tint = skyTint(*sky);
    glUniform4f(sky_.tint, tint.r, tint.g, tint.b, tint.a);
    glUniform1f(sky_.exposure, skyExposure(*sky));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const GpuMesh& dome = primitives_[static_cast<int>(PrimitiveKind::Sphere)];
    glBindVertexArray(dome.vao);
    glDrawElements(GL_TRIANGLES, dome.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws_;
    glDepthMask(GL_TRUE);
}

// Planes of the clip volume from the view-projection (each row combination bounds one side).
void GlRenderer::setFrustum(const Mat4& viewProj) {
    const Vec4 r0 = viewProj.row(0), r1 = viewProj.row(1), r2 = viewProj.row(2), r3 = viewProj.row(3);
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len =
            std::sqrt(planes[i].x * planes[i].x + planes[i].y * planes[i].y + planes[i].z * planes[i].z);
        frustum_[i] = len > 0 ? planes[i] * (1.0f / len) : Vec4{0, 0, 0, 1};
    }
}

bool GlRenderer::inView(const Mat4& model, float radius) const {
    const Vec3 c{model.at(0, 3), model.at(1, 3), model.at(2, 3)};
    float scale = 0;
    for (int col = 0; col < 3; ++col)
        scale = std::max(scale, Vec3{model.at(0, col), model.at(1, col), model.at(2, col)}.length());
    const float r = radius * scale;
    for (const Vec4& p : frustum_)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

void GlRenderer::drawItems(const RenderSystem& system, const RenderPass& pass, bool transparent) {
    const auto& items = system.drawItems();
    const auto& materials = system.drawMaterials();
    const Texture* target = pass.target.get();
    for (std::uint32_t i = pass.firstItem; i < pass.firstItem + pass.itemCount && i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const Renderer* renderer = item.renderer.get();
        if (!renderer) continue;
        const Mesh& mesh = renderer->mesh();
        const GpuMesh* gpu = meshFor(*renderer);
        if (!gpu || gpu->indexCount == 0) continue;
        const bool scaled = mesh.kind != PrimitiveKind::Triangles && !bakesSize(mesh.kind);
        const Mat4 model = scaled ? item.localToWorld * Mat4::scaling(mesh.size) : item.localToWorld;
        if (!inView(model, gpu->radius)) {
            if (!transparent) ++culled_; // counted once, in the first of the two walks
            continue;
        }
        float normalMatrix[9];
        normalMatrixOf(model, normalMatrix);
        // Triangle meshes come with whatever winding their author used: both sides are drawn.
        if (mesh.kind == PrimitiveKind::Triangles)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        for (std::uint32_t k = item.firstMaterial;
             k < item.firstMaterial + item.materialCount && k < materials.size(); ++k) {
            const Material& material = *materials[k];
            const bool particle = &material.shader() == particleShader_;
            const char* colorName = particle ? "_TintColor" : "_Color";
            const Color color =
                material.isSet(colorName, ShaderPropertyType::Color) ? material.getColor(colorName) : Color{};
            if ((color.a < 0.999f) != transparent) continue;
            const bool isMirror = &material.shader() == mirrorShader_;
            const Program& p = isMirror ? mirror_ : lit_;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normalMatrix);
            glUniform4f(p.color, color.r, color.g, color.b, color.a);
            glUniform1f(p.lit, particle ? 0.0f : 1.0f);
            if (isMirror) {
                const Mat4 proj = material.getMatrix("_ProjMatrix");
                glUniformMatrix4fv(p.projMatrix, 1, GL_FALSE, proj.m);
                const Vec3 objectScale = renderer->transform().lossyScale();
                const Vec3 meshScale = scaled ? mesh.size : Vec3::one();
                glUniform3f(p.localScale, meshScale.x * objectScale.x, meshScale.y * objectScale.y,
                            meshScale.z * objectScale.z);
                const auto& reflection = material.getTexture("_ReflectionTex");
                // Never sample the texture being drawn into.
                const GLuint texture =
                    reflection.get() == target ? blackTexture_ : colorTextureOf(reflection);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, texture);
                glUniform1i(p.reflection, 0);
            }
            glBindVertexArray(gpu->vao);
            glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
            ++draws_;
        }
    }
}

void GlRenderer::drawPass(const RenderSystem& system, const RenderPass& pass) {
    if (!ready_) return;
    ++passes_;
    GLuint fbo = 0;
    int width = screenWidth_, height = screenHeight_;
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
    glDepthMask(GL_TRUE);

    Color fog = pass.background;
    switch (pass.clearMode) {
    case CameraClearMode::Skybox:
    case CameraClearMode::SolidColor:
        glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (pass.clearMode == CameraClearMode::Skybox && pass.sky) {
            drawSky(pass, pass.sky.get());
            const Color tint = skyTint(*pass.sky);
            const float e = 2.0f * skyExposure(*pass.sky);
            fog = {kHorizon.r * tint.r * e, kHorizon.g * tint.g * e, kHorizon.b * tint.b * e, 1};
        }
        break;
    case CameraClearMode::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearMode::Nothing:
        break;
    }

    const Mat4 viewProj = pass.projection * pass.worldToCamera;
    setFrustum(viewProj);
    const Vec3 eye = cameraPosition(pass.worldToCamera);
    for (const Program* p : {&lit_, &mirror_}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(p->fogColor, fog.r, fog.g, fog.b);
        glUniform1f(p->fogDensity, kFogDensity);
        glUniform3f(p->cameraPos, eye.x, eye.y, eye.z);
    }
    if (depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(pass.invertCulling ? GL_CW : GL_CCW);
    glDisable(GL_BLEND);
    drawItems(system, pass, false);
    // See-through materials after the solid ones, without hiding what lies behind them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawItems(system, pass, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!pass.target) {
        hadScreenPass_ = true;
        lastScreenViewProj_ = viewProj;
    }
}

void GlRenderer::drawDebugLines(const DebugLines& lines) {
    if (!ready_ || !hadScreenPass_ || lines.lines().empty()) return;
    lineScratch_.clear();
    for (const DebugLine& l : lines.lines())
        for (Vec3 p : {l.from, l.to})
            lineScratch_.insert(lineScratch_.end(),
                                {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth_, screenHeight_);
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
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lineScratch_.size() / 7));
    ++draws_;
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

} // namespace gw::gl
