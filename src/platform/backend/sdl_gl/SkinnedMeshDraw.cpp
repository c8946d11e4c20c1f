#include "platform/backend/sdl_gl/SkinnedMeshDraw.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl_gl/GlProgram.h"
#include "platform/backend/sdl_gl/PrimitiveMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gw::gl {

namespace {

// Each character's bones in world space (its model matrix applied) lie in a buffer texture, `uStride`
// matrices an instance from `uFirst`. The skinning pass runs each vertex of a model once per character
// through them and transform feedback writes where it lands (position, normal) into the frame's skinned
// vertices; the passes then read those by vertex. Most vertices follow one bone or two: the other
// weights are 0 and their bones are not fetched (vertices are ordered by their bones at upload, so the
// vertices shaded side by side mostly skip alike).
constexpr const char* kInstances = R"(
uniform samplerBuffer uInstances;
uniform int uFirst;
uniform int uStride;
// An affine transform, its three rows: a point p goes to vec4(p, 1.0) * m.
mat3x4 fetch(int m) {
    int t = m * 3;
    return mat3x4(texelFetch(uInstances, t), texelFetch(uInstances, t + 1), texelFetch(uInstances, t + 2));
}
int instanceBase() { return uFirst + gl_InstanceID * uStride; }
)";

// A flat model's vertices skin their positions alone (the fragment stage takes the faces' normals),
// and a model whose vertices weigh two bones at most is skinned without the test of the other two.
constexpr const char* kSkinMain = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
out vec4 tfPosition;
#ifndef POSITION_ONLY
out vec4 tfNormal;
#endif
void main() {
    int base = instanceBase();
    mat3x4 skin = aWeights.x * fetch(base + int(aJoints.x));
    if (aWeights.y > 0.0) skin += aWeights.y * fetch(base + int(aJoints.y));
#ifdef FOUR_WEIGHTS
    if (aWeights.z > 0.0) skin += aWeights.z * fetch(base + int(aJoints.z));
    if (aWeights.w > 0.0) skin += aWeights.w * fetch(base + int(aJoints.w));
#endif
    tfPosition = vec4(vec4(aPos, 1.0) * skin, 1.0);
#ifndef POSITION_ONLY
    tfNormal = vec4(vec4(aNormal, 0.0) * skin, 0.0);
#endif
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // nothing is drawn: a point outside the view is set up for nothing
}
)";

// Where a pass finds a vertex: among the frame's skinned vertices, from the instance's first one, each
// `uTexels` long (its position, then its normal unless its model is flat).
constexpr const char* kSkinnedPlace = R"(
uniform isamplerBuffer uSlots;
uniform samplerBuffer uSkinned;
uniform int uFirst;
uniform int uTexels;
void place(out vec3 world, out vec3 normal) {
    int t = texelFetch(uSlots, uFirst + gl_InstanceID).x + gl_VertexID * uTexels;
    world = texelFetch(uSkinned, t).xyz;
    normal = vec3(0.0);
    if (uTexels > 1) normal = texelFetch(uSkinned, t + 1).xyz;
}
)";

// Or, to tell skinning's cost apart, in the bind pose moved by the instance's model matrix.
constexpr const char* kBindPosePlace = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
void place(out vec3 world, out vec3 normal) {
    mat3x4 model = fetch(instanceBase());
    world = vec4(aPos, 1.0) * model;
    normal = vec4(aNormal, 0.0) * model;
}
)";

constexpr const char* kVertexMain = R"(
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec3 world, normal;
    place(world, normal);
    vWorld = world;
    vNormal = normal;
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The sun's shadow map wants the depth alone.
constexpr const char* kDepthVertexMain = R"(
uniform mat4 uViewProj;
void main() {
    vec3 world, normal;
    place(world, normal);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";
constexpr const char* kDepthFragment = "#version 330 core\nvoid main() {}\n";

// Lit by the one lighting model of the city (GlLighting.h); colours are display colours, squared to
// linear as the city's are. A flat model's vertices come without normals (see upload): a face's normal
// is then the one of the plane its positions span, turned to the camera (only faces facing it are drawn).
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
    vec3 n;
    if (dot(vNormal, vNormal) > 0.0) {
        n = normalize(vNormal);
    } else {
        vec3 face = cross(dFdx(vWorld), dFdy(vWorld));
        n = dot(face, face) > 0.0 ? normalize(face) : vec3(0.0, 1.0, 0.0);
        if (dot(n, uCameraPos - vWorld) < 0.0) n = -n;
    }
    fragColor = finishColor(lightSurface(base * base, vWorld, n, 1.0), 1.0, vWorld);
}
)";
constexpr const char* kVersion = "#version 330 core\n";
constexpr GLsizeiptr kTexelBytes = 4 * sizeof(float);

struct GpuVertex {
    Vec3 position;
    Vec3 normal;
    std::uint8_t color[4];
    Vec2 uv;
    std::uint8_t joints[4];
    float weights[4];
};
static_assert(sizeof(GpuVertex) == 56, "no padding: vertices are told apart by their bytes");

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

// Whether every corner carries its face's normal (to within 2.5 degrees, either way round): a model
// shaded flat face by face, as the generator's are.
bool facesAreFlat(const ModelAsset& model) {
    for (std::size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const SkinnedVertex* corner[3] = {&model.vertices[model.indices[t]],
                                          &model.vertices[model.indices[t + 1]],
                                          &model.vertices[model.indices[t + 2]]};
        const Vec3 face =
            cross(corner[1]->position - corner[0]->position, corner[2]->position - corner[0]->position);
        const float area = face.length();
        if (area < 1e-9f) continue;
        for (const SkinnedVertex* c : corner)
            if (std::abs(dot(face, c->normal)) < 0.999f * area * c->normal.length()) return false;
    }
    return true;
}

} // namespace

SkinnedMeshDraw::~SkinnedMeshDraw() {
    release(figure_);
    for (auto& [model, gpu] : models_)
        release(gpu);
    if (white_) glDeleteTextures(1, &white_);
    for (GLuint t : {instanceTexture_, slotTexture_, skinnedTexture_})
        if (t) glDeleteTextures(1, &t);
    for (GLuint b : {instanceBuffer_, slotBuffer_, skinnedBuffer_})
        if (b) glDeleteBuffers(1, &b);
    for (const Program* p : {&skin_[0][0], &skin_[0][1], &skin_[1][0], &skin_[1][1], &shaded_, &depth_,
                             &bindShaded_, &bindDepth_})
        if (p->id) glDeleteProgram(p->id);
}

bool SkinnedMeshDraw::Program::build(const char* name, std::initializer_list<const char*> vertex, bool shaded,
                                     std::initializer_list<const char*> captured) {
    id = shaded ? linkProgram(name, vertex, {kVersion, lightingSnippet(), kFragmentMain}, captured)
                : linkProgram(name, vertex, {kDepthFragment}, captured);
    if (!id) return false;
    glUseProgram(id);
    viewProj = glGetUniformLocation(id, "uViewProj");
    first = glGetUniformLocation(id, "uFirst");
    stride = glGetUniformLocation(id, "uStride");
    texels = glGetUniformLocation(id, "uTexels");
    glUniform1i(glGetUniformLocation(id, "uInstances"), kInstanceTextureUnit);
    glUniform1i(glGetUniformLocation(id, "uSlots"), kSlotTextureUnit);
    glUniform1i(glGetUniformLocation(id, "uSkinned"), kSkinnedTextureUnit);
    if (shaded) {
        tint = glGetUniformLocation(id, "uTint");
        glUniform1i(glGetUniformLocation(id, "uTexture"), 1);
        lighting.locate(id);
    }
    glUseProgram(0);
    return true;
}

bool SkinnedMeshDraw::setSkinning(bool on) {
    if (!on && !bindShaded_.id &&
        !(bindShaded_.build("unskinned", {kVersion, kInstances, kBindPosePlace, kVertexMain}, true) &&
          bindDepth_.build("unskinned depth", {kVersion, kInstances, kBindPosePlace, kDepthVertexMain},
                           false)))
        return false;
    skinning_ = on;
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
    for (int flat = 0; flat < 2; ++flat)
        for (int four = 0; four < 2; ++four) {
            const char* defines[2][2] = {
                {"", "#define FOUR_WEIGHTS\n"},
                {"#define POSITION_ONLY\n", "#define POSITION_ONLY\n#define FOUR_WEIGHTS\n"}};
            if (!skin_[flat][four].build("skinning", {kVersion, defines[flat][four], kInstances, kSkinMain},
                                         false,
                                         flat ? std::initializer_list<const char*>{"tfPosition"}
                                              : std::initializer_list<const char*>{"tfPosition", "tfNormal"}))
                return false;
        }
    if (!shaded_.build("skinned", {kVersion, kSkinnedPlace, kVertexMain}, true) ||
        !depth_.build("skinned depth", {kVersion, kSkinnedPlace, kDepthVertexMain}, false))
        return false;
    for (auto [buffer, texture] :
         {std::pair{&instanceBuffer_, &instanceTexture_}, std::pair{&slotBuffer_, &slotTexture_},
          std::pair{&skinnedBuffer_, &skinnedTexture_}}) {
        glGenBuffers(1, buffer);
        glGenTextures(1, texture);
    }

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

void SkinnedMeshDraw::beginFrame() {
    skinnedThisFrame_.clear();
    skinnedTexels_ = 0;
}

SkinnedMeshDraw::GpuModel SkinnedMeshDraw::upload(const ModelAsset& model) {
    GpuModel m;
    // Corners alike in every attribute (the two triangles of a flat face, a cap's centre) become one
    // vertex, so each is skinned once. A flat model's corners go without their normals (the fragment
    // stage takes the face's), so neighbouring faces share their corners too.
    const bool flat = facesAreFlat(model);
    std::vector<GpuVertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(model.vertices.size());
    indices.reserve(model.indices.size());
    std::unordered_map<std::string, std::uint32_t> seen;
    std::vector<std::uint32_t> remap(model.vertices.size());
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
        GpuVertex g = gpuVertex(model.vertices[i]);
        if (flat) g.normal = {};
        const auto [it, added] = seen.try_emplace(std::string(reinterpret_cast<const char*>(&g), sizeof g),
                                                  static_cast<std::uint32_t>(vertices.size()));
        if (added) vertices.push_back(g);
        remap[i] = it->second;
    }
    // Ordered by the bones they follow: the skinning pass shades several vertices side by side, and
    // neighbours with weight on as many bones skip the same fetches.
    std::vector<std::uint32_t> order(vertices.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto bonesOf = [&](std::uint32_t i) {
        const GpuVertex& v = vertices[i];
        const auto weighted =
            std::count_if(std::begin(v.weights), std::end(v.weights), [](float w) { return w > 0; });
        return std::tuple(weighted, v.joints[0], v.joints[1]);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return bonesOf(a) < bonesOf(b); });
    std::vector<GpuVertex> ordered(vertices.size());
    std::vector<std::uint32_t> placeOf(vertices.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        ordered[k] = vertices[order[k]];
        placeOf[order[k]] = static_cast<std::uint32_t>(k);
    }
    vertices = std::move(ordered);
    for (std::uint32_t i : model.indices)
        indices.push_back(placeOf[remap[i]]);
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
    m.vertexCount = static_cast<GLsizei>(vertices.size());
    m.texels = flat ? 1 : 2;
    m.fourWeights = std::any_of(vertices.begin(), vertices.end(),
                                [](const GpuVertex& v) { return v.weights[2] > 0 || v.weights[3] > 0; });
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
    if (model) {
        auto it = models_.find(model);
        if (it == models_.end()) it = models_.emplace(model, upload(*model)).first;
        gpu = &it->second;
        tint = {1, 1, 1, 1};
    }
    if (!gpu->vao) return;
    Queued q{gpu, tint, &character, localToWorld, kUnskinned, 0, matrices_.size()};
    if (!skinning_) {
        queued_.push_back(q);
        return;
    }
    // Skinned already this frame where it stands now (by an earlier pass): drawn from there.
    if (const auto it = skinnedThisFrame_.find(&character);
        it != skinnedThisFrame_.end() &&
        std::memcmp(it->second.localToWorld.m, localToWorld.m, sizeof(Mat4)) == 0) {
        q.slot = it->second.slot;
        queued_.push_back(q);
        return;
    }
    static const Mat4 kIdentity;
    const std::span<const Mat4> bones = model ? character.skinning() : std::span<const Mat4>(&kIdentity, 1);
    if (bones.empty()) return;
    q.bones = static_cast<int>(std::min<std::size_t>(bones.size(), kMaxBonesPerModel));
    for (int b = 0; b < q.bones; ++b)
        matrices_.push_back(localToWorld * bones[static_cast<std::size_t>(b)]);
    queued_.push_back(q);
}

// Room for this many texels of skinned vertices in the frame's buffer; what earlier passes skinned stays.
void SkinnedMeshDraw::reserveSkinned(GLint texels) {
    if (texels <= skinnedCapacity_) return;
    const GLint capacity = std::max({texels, 2 * skinnedCapacity_, 16384});
    GLuint fresh = 0;
    glGenBuffers(1, &fresh);
    glBindBuffer(GL_COPY_WRITE_BUFFER, fresh);
    glBufferData(GL_COPY_WRITE_BUFFER, capacity * kTexelBytes, nullptr, GL_DYNAMIC_COPY);
    if (skinnedTexels_ > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, skinnedBuffer_);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, skinnedTexels_ * kTexelBytes);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glDeleteBuffers(1, &skinnedBuffer_);
    skinnedBuffer_ = fresh;
    skinnedCapacity_ = capacity;
    glBindTexture(GL_TEXTURE_BUFFER, skinnedTexture_);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, skinnedBuffer_);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
}

namespace {
// The top three rows of an affine transform, as the vertex stages read it.
void appendRows(std::vector<Vec4>& rows, const Mat4& m) {
    for (int r = 0; r < 3; ++r)
        rows.push_back({m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]});
}

// `data` into `buffer`, read through the buffer texture `texture` on texture unit `unit`.
template <class T>
void uploadTexelBuffer(GLuint buffer, GLuint texture, int unit, GLenum format, const std::vector<T>& data) {
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    glTexBuffer(GL_TEXTURE_BUFFER, format, buffer);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}
} // namespace

// Skins the queued characters that are not yet this frame, a transform feedback draw of points for the
// characters of each model, and gives them their place among the skinned vertices.
void SkinnedMeshDraw::skinPending() {
    pending_.clear();
    GLint texels = 0;
    for (Queued& q : queued_)
        if (q.slot == kUnskinned) {
            pending_.push_back(&q);
            texels += q.gpu->vertexCount * q.gpu->texels;
        }
    if (pending_.empty()) return;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Queued* a, const Queued* b) { return a->gpu < b->gpu; });
    reserveSkinned(skinnedTexels_ + texels);
    rows_.clear();
    for (const Queued* q : pending_)
        for (std::size_t b = 0; b < std::size_t(q->bones); ++b)
            appendRows(rows_, matrices_[q->at + b]);
    uploadTexelBuffer(instanceBuffer_, instanceTexture_, kInstanceTextureUnit, GL_RGBA32F, rows_);
    glEnable(GL_RASTERIZER_DISCARD);
    int first = 0;
    for (std::size_t i = 0; i < pending_.size();) {
        const GpuModel* gpu = pending_[i]->gpu;
        const int bones = pending_[i]->bones;
        std::size_t n = 1;
        while (i + n < pending_.size() && pending_[i + n]->gpu == gpu && pending_[i + n]->bones == bones)
            ++n;
        const Program& skin = skin_[gpu->texels == 1][gpu->fourWeights];
        glUseProgram(skin.id);
        const GLint each = gpu->vertexCount * gpu->texels;
        glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, skinnedBuffer_, skinnedTexels_ * kTexelBytes,
                          static_cast<GLsizeiptr>(n) * each * kTexelBytes);
        glUniform1i(skin.first, first);
        glUniform1i(skin.stride, bones);
        glBindVertexArray(gpu->vao);
        glBeginTransformFeedback(GL_POINTS);
        glDrawArraysInstanced(GL_POINTS, 0, gpu->vertexCount, static_cast<GLsizei>(n));
        glEndTransformFeedback();
        for (std::size_t k = 0; k < n; ++k) {
            Queued& q = *pending_[i + k];
            q.slot = skinnedTexels_ + static_cast<GLint>(k) * each;
            skinnedThisFrame_[q.character] = {q.slot, q.localToWorld};
        }
        skinnedTexels_ += static_cast<GLint>(n) * each;
        first += bones * static_cast<int>(n);
        i += n;
    }
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glDisable(GL_RASTERIZER_DISCARD);
}

int SkinnedMeshDraw::flush(const View& view) {
    if (queued_.empty()) return 0;
    const double start = threadCpuSeconds();
    if (skinning_) skinPending();
    // One draw for the characters of each model (and tint).
    std::stable_sort(queued_.begin(), queued_.end(), [](const Queued& a, const Queued& b) {
        return std::tie(a.gpu, a.tint.r, a.tint.g, a.tint.b) < std::tie(b.gpu, b.tint.r, b.tint.g, b.tint.b);
    });
    if (skinning_) {
        slots_.clear();
        for (const Queued& q : queued_)
            slots_.push_back(q.slot);
        uploadTexelBuffer(slotBuffer_, slotTexture_, kSlotTextureUnit, GL_R32I, slots_);
        glActiveTexture(GL_TEXTURE0 + kSkinnedTextureUnit);
        glBindTexture(GL_TEXTURE_BUFFER, skinnedTexture_);
    } else {
        rows_.clear();
        for (const Queued& q : queued_)
            appendRows(rows_, q.localToWorld);
        uploadTexelBuffer(instanceBuffer_, instanceTexture_, kInstanceTextureUnit, GL_RGBA32F, rows_);
    }

    Program& program =
        view.depthOnly ? (skinning_ ? depth_ : bindDepth_) : (skinning_ ? shaded_ : bindShaded_);
    glUseProgram(program.id);
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, view.viewProj.m);
    glUniform1i(program.stride, 1);
    if (!view.depthOnly) {
        // A pass's lighting is the same for every character in it: set once (the program keeps it).
        if (!program.lightingSet || std::memcmp(&program.lit, &view.lighting, sizeof program.lit) != 0) {
            program.lighting.set(view.lighting);
            program.lit = view.lighting;
            program.lightingSet = true;
        }
        glEnable(GL_CULL_FACE);
    }
    int draws = 0;
    for (std::size_t i = 0; i < queued_.size();) {
        const Queued& q = queued_[i];
        std::size_t n = 1;
        while (i + n < queued_.size() && queued_[i + n].gpu == q.gpu && queued_[i + n].tint == q.tint)
            ++n;
        glUniform1i(program.first, static_cast<GLint>(i));
        glUniform1i(program.texels, q.gpu->texels);
        if (!view.depthOnly) {
            glUniform4f(program.tint, q.tint.r, q.tint.g, q.tint.b, 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, q.gpu->texture ? q.gpu->texture : white_);
        }
        glBindVertexArray(q.gpu->vao);
        glDrawElementsInstanced(GL_TRIANGLES, q.gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(n));
        ++draws;
        i += n;
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    charactersDrawn_ += queued_.size();
    queued_.clear();
    matrices_.clear();
    drawSeconds_ += threadCpuSeconds() - start;
    return draws;
}

} // namespace gw::gl
