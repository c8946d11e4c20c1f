#include "platform/backend/sdl_gl/SkinnedMeshDraw.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl_gl/GlProgram.h"
#include "platform/backend/sdl_gl/PrimitiveMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gw::gl {

namespace {

// Skinning in the vertex stage, every character of one model in one instanced draw: each instance's
// model matrix and then its bones lie in a buffer texture, `uStride` matrices an instance from `uFirst`.
// Most vertices follow one bone or two: the other weights are 0 and their bones are not fetched.
constexpr const char* kSkin = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uViewProj;
uniform samplerBuffer uInstances;
uniform int uFirst;
uniform int uStride;
mat4 fetch(int m) {
    int t = m * 4;
    return mat4(texelFetch(uInstances, t), texelFetch(uInstances, t + 1), texelFetch(uInstances, t + 2),
                texelFetch(uInstances, t + 3));
}
int instanceBase() { return uFirst + gl_InstanceID * uStride; }
mat4 skinning(int base) {
    mat4 skin = aWeights.x * fetch(base + 1 + int(aJoints.x));
    if (aWeights.y > 0.0) skin += aWeights.y * fetch(base + 1 + int(aJoints.y));
    if (aWeights.z > 0.0) skin += aWeights.z * fetch(base + 1 + int(aJoints.z));
    if (aWeights.w > 0.0) skin += aWeights.w * fetch(base + 1 + int(aJoints.w));
    return skin;
}
)";

constexpr const char* kVertexMain = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    int base = instanceBase();
    mat4 model = fetch(base);
    mat4 skin = skinning(base);
    vec4 world = model * (skin * vec4(aPos, 1.0));
    vWorld = world.xyz;
    vNormal = mat3(model) * (mat3(skin) * aNormal);
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// The sun's shadow map wants the depth alone.
constexpr const char* kDepthVertexMain = R"(
void main() {
    int base = instanceBase();
    gl_Position = uViewProj * (fetch(base) * (skinning(base) * vec4(aPos, 1.0)));
}
)";
constexpr const char* kDepthFragment = "#version 330 core\nvoid main() {}\n";

// Lit by the one lighting model of the city (GlLighting.h); colours are display colours, squared to
// linear as the city's are.
constexpr const char* kFragmentMain = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform vec4 uTint;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec3 base = vColor.rgb * texture(uTexture, vUv).rgb * uTint.rgb;
    vec3 n = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    fragColor = finishColor(lightSurface(base * base, vWorld, n, 1.0), 1.0, vWorld);
}
)";

struct GpuVertex {
    Vec3 position;
    Vec3 normal;
    std::uint8_t color[4];
    Vec2 uv;
    std::uint8_t joints[4];
    float weights[4];
};
static_assert(sizeof(GpuVertex) == 56, "no padding: vertices are told apart by their bytes");

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

GpuVertex gpuVertex(const SkinnedVertex& v) {
    GpuVertex g{v.position,
                v.normal,
                {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)},
                v.uv,
                {v.joints[0], v.joints[1], v.joints[2], v.joints[3]},
                {v.weights[0], v.weights[1], v.weights[2], v.weights[3]}};
    return g;
}

} // namespace

SkinnedMeshDraw::~SkinnedMeshDraw() {
    release(figure_);
    for (auto& [model, gpu] : models_)
        release(gpu);
    if (white_) glDeleteTextures(1, &white_);
    if (instanceTexture_) glDeleteTextures(1, &instanceTexture_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (shaded_.id) glDeleteProgram(shaded_.id);
    if (depth_.id) glDeleteProgram(depth_.id);
}

bool SkinnedMeshDraw::Program::build(const char* name, const char* vertexMain,
                                     std::initializer_list<const char*> fragment) {
    id = linkProgram(name, {"#version 330 core\n", kSkin, vertexMain}, fragment);
    if (!id) return false;
    viewProj = glGetUniformLocation(id, "uViewProj");
    instances = glGetUniformLocation(id, "uInstances");
    first = glGetUniformLocation(id, "uFirst");
    stride = glGetUniformLocation(id, "uStride");
    return true;
}

void SkinnedMeshDraw::release(GpuModel& m) {
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.texture) glDeleteTextures(1, &m.texture);
    m = {};
}

bool SkinnedMeshDraw::init() {
    if (!shaded_.build("skinned", kVertexMain, {"#version 330 core\n", lightingSnippet(), kFragmentMain}) ||
        !depth_.build("skinned depth", kDepthVertexMain, {kDepthFragment}))
        return false;
    glGenBuffers(1, &instanceBuffer_);
    glGenTextures(1, &instanceTexture_);
    tint_ = glGetUniformLocation(shaded_.id, "uTint");
    texture_ = glGetUniformLocation(shaded_.id, "uTexture");
    lighting_.locate(shaded_.id);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The plain figure: a 1.6 m capsule standing on the origin and a head, all on bone 0.
    ModelAsset figure;
    figure.bones.push_back({"root", -1, {}, {}, {1, 1, 1}, {}});
    const auto add = [&](const MeshData& mesh, Vec3 offset, float scale) {
        const auto base = static_cast<std::uint32_t>(figure.vertices.size());
        for (const MeshVertex& v : mesh.vertices) {
            SkinnedVertex s;
            s.position = v.position * scale + offset;
            s.normal = v.normal;
            figure.vertices.push_back(s);
        }
        for (std::uint32_t i : mesh.indices)
            figure.indices.push_back(base + i);
    };
    add(buildPrimitive(PrimitiveKind::Capsule, {0.6f, 1.6f, 0.6f}), {0, 0.8f, 0}, 1);
    add(buildPrimitive(PrimitiveKind::Sphere), {0, 1.68f, 0}, 0.32f);
    figure_ = upload(figure);
    return true;
}

SkinnedMeshDraw::GpuModel SkinnedMeshDraw::upload(const ModelAsset& model) {
    GpuModel m;
    // Corners alike in every attribute (the two triangles of a flat face, a cap's centre) become one
    // vertex, so the vertex stage skins each once.
    std::vector<GpuVertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(model.vertices.size());
    indices.reserve(model.indices.size());
    std::unordered_map<std::string, std::uint32_t> seen;
    std::vector<std::uint32_t> remap(model.vertices.size());
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
        const GpuVertex g = gpuVertex(model.vertices[i]);
        const auto [it, added] = seen.try_emplace(std::string(reinterpret_cast<const char*>(&g), sizeof g),
                                                  static_cast<std::uint32_t>(vertices.size()));
        if (added) vertices.push_back(g);
        remap[i] = it->second;
    }
    for (std::uint32_t i : model.indices)
        indices.push_back(remap[i]);
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(GpuVertex, joints)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, weights)));
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(model.indices.size());
    if (model.baseColor) {
        glGenTextures(1, &m.texture);
        glBindTexture(GL_TEXTURE_2D, m.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, model.baseColor->width, model.baseColor->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, model.baseColor->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return m;
}

void SkinnedMeshDraw::queue(const SkinnedMeshRenderer& character, const Mat4& localToWorld,
                            Color fallbackColor) {
    if (!shaded_.id) return;
    const ModelAsset* model = character.model();
    if (!model && !character.plainFigureWhenMissing()) return;
    const GpuModel* gpu = &figure_;
    Color tint = fallbackColor;
    static const Mat4 kIdentity;
    std::span<const Mat4> bones(&kIdentity, 1);
    if (model) {
        auto it = models_.find(model);
        if (it == models_.end()) it = models_.emplace(model, upload(*model)).first;
        gpu = &it->second;
        tint = {1, 1, 1, 1};
        bones = character.skinning();
    }
    if (!gpu->vao || bones.empty()) return;
    const std::size_t count = std::min<std::size_t>(bones.size(), kMaxBonesPerModel);
    queued_.push_back({gpu, tint, static_cast<int>(count), matrices_.size()});
    matrices_.push_back(localToWorld);
    matrices_.insert(matrices_.end(), bones.begin(), bones.begin() + static_cast<std::ptrdiff_t>(count));
}

int SkinnedMeshDraw::flush(const View& view) {
    if (queued_.empty()) return 0;
    // One draw for the characters of each model (and tint): their blocks laid out one after another.
    std::stable_sort(queued_.begin(), queued_.end(), [](const Queued& a, const Queued& b) {
        return std::tie(a.gpu, a.bones, a.tint.r, a.tint.g, a.tint.b) <
               std::tie(b.gpu, b.bones, b.tint.r, b.tint.g, b.tint.b);
    });
    staging_.clear();
    for (const Queued& q : queued_)
        staging_.insert(staging_.end(), matrices_.begin() + static_cast<std::ptrdiff_t>(q.at),
                        matrices_.begin() + static_cast<std::ptrdiff_t>(q.at + 1 + std::size_t(q.bones)));
    glBindBuffer(GL_TEXTURE_BUFFER, instanceBuffer_);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(Mat4)), staging_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0 + kInstanceTextureUnit);
    glBindTexture(GL_TEXTURE_BUFFER, instanceTexture_);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, instanceBuffer_);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);

    const Program& program = view.depthOnly ? depth_ : shaded_;
    glUseProgram(program.id);
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, view.viewProj.m);
    glUniform1i(program.instances, kInstanceTextureUnit);
    if (!view.depthOnly) {
        // A pass's lighting is the same for every character in it: set once (the program keeps it).
        if (!lightingSet_ || std::memcmp(&lit_, &view.lighting, sizeof lit_) != 0) {
            lighting_.set(view.lighting);
            lit_ = view.lighting;
            lightingSet_ = true;
        }
        glUniform1i(texture_, 1);
        glEnable(GL_CULL_FACE);
    }
    int draws = 0, first = 0;
    for (std::size_t i = 0; i < queued_.size();) {
        const Queued& q = queued_[i];
        std::size_t n = 1;
        while (i + n < queued_.size() && queued_[i + n].gpu == q.gpu && queued_[i + n].bones == q.bones &&
               queued_[i + n].tint == q.tint)
            ++n;
        const int stride = 1 + q.bones;
        glUniform1i(program.first, first);
        glUniform1i(program.stride, stride);
        if (!view.depthOnly) {
            glUniform4f(tint_, q.tint.r, q.tint.g, q.tint.b, 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, q.gpu->texture ? q.gpu->texture : white_);
        }
        glBindVertexArray(q.gpu->vao);
        glDrawElementsInstanced(GL_TRIANGLES, q.gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(n));
        ++draws;
        first += stride * static_cast<int>(n);
        i += n;
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    queued_.clear();
    matrices_.clear();
    return draws;
}

} // namespace gw::gl
