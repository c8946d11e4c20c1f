/*
 * Turns glTF bytes into a ModelAsset: one skeleton, a single vertex and index list, sockets and
 * animation clips. loadModel answers from a cache or reads the file and calls parseModel, which
 * lets tinygltf parse it and hands the result to Builder. Builder works in glTF's frame, each step
 * leaning on tables that earlier steps filled, and mirrors the result into the engine's frame at
 * the very end. Accessor data is read through forEachElement, which checks its bounds. Builder
 * reports broken input by throwing LoadError; parseModel turns that into an error text and a null
 * result.
 */
#include "platform/assets/ModelAsset.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

#include "platform/core/Log.h"

namespace gw {

namespace {

// Most vertices and indices one model may bring (a character is a few thousand).
constexpr std::size_t kMaxVertices = 1u << 18;
// 2^20 is 1,048,576 indices, or 349,525 whole triangles. addMesh checks the running total over all
// primitives as well as each accessor.
constexpr std::size_t kMaxIndices = 1u << 20;
// Bounds the keys of one track, not of a clip. The accessor of values may hold three times as
// many, because a cubic key stores three entries.
constexpr std::size_t kMaxKeys = 1u << 18;

// Thrown by fail and caught in parseModel, so callers of the loader see an error string instead.
struct LoadError {
    std::string what;
};

[[noreturn]] void fail(std::string what) { throw LoadError{std::move(what)}; }

using Element = std::array<float, 4>;

// Returns 0 for a type it does not list, such as a 3x3 matrix, and forEachElement turns that into
// an error.
int componentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        return 0;
    }
}

// Size of one component in bytes; 0 marks an unknown type, which forEachElement refuses before any
// data is read. readElements also uses it to step from one component to the next.
int componentSize(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return 4;
    default:
        return 0;
    }
}

// Widens one stored component to float. Normalized integers map to 0..1, or to -1..1 when signed:
// an unsigned byte of 51 gives 0.2 normalized and 51 otherwise. The wider types are copied with
// memcpy because p need not be aligned for them.
float readComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? p[0] / 255.0f : p[0];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto v = static_cast<std::int8_t>(p[0]);
        // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is clamped to -1.
        // The short case does the same for -32768.
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? v / 65535.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(v / 32767.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        // A float holds every whole number exactly only up to 2^24 = 16,777,216. Valid vertex
        // indices come this way and stay exact, because a primitive has at most 2^18 vertices.
        return static_cast<float>(v);
    }
    default:
        return 0;
    }
}

// Every element of an accessor, bounds-checked against its buffer; `what` names it in errors.
const tinygltf::Accessor& accessorAt(const tinygltf::Model& m, int index, const char* what) {
    // tinygltf uses -1 for an absent reference; this test catches it too, so callers may pass an
    // index straight from the model.
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        fail(std::string(what) + ": no such accessor");
    return m.accessors[static_cast<std::size_t>(index)];
}

// Calls visit only after the accessor's whole range has been checked, so a visitor may read one
// element at p without a check of its own. A visitor may call fail; the exception passes through
// to parseModel.
void forEachElement(const tinygltf::Model& m, int index, const char* what, std::size_t maxCount,
                    const std::function<void(const unsigned char*, int components, int componentType,
                                             bool normalized)>& visit) {
    const tinygltf::Accessor& a = accessorAt(m, index, what);
    if (a.sparse.isSparse) fail(std::string(what) + ": sparse accessors are not supported");
    const int components = componentCount(a.type);
    const int size = componentSize(a.componentType);
    if (!components || !size) fail(std::string(what) + ": unknown accessor type");
    // Checked before any visitor stores something, so a huge count in a small file is refused
    // early.
    if (a.count > maxCount) fail(std::string(what) + ": too many elements (" + std::to_string(a.count) + ")");
    if (a.bufferView < 0) fail(std::string(what) + ": accessor without data");
    if (a.bufferView >= static_cast<int>(m.bufferViews.size()))
        fail(std::string(what) + ": no such buffer view");
    const tinygltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size()))
        fail(std::string(what) + ": no such buffer");
    const auto& data = m.buffers[static_cast<std::size_t>(view.buffer)].data;
    const std::uint64_t element = static_cast<std::uint64_t>(components) * size;
    // A byteStride of 0 means tightly packed elements. Interleaved data has a larger one: a float
    // VEC3 takes 12 bytes but may repeat every 32.
    const std::uint64_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) fail(std::string(what) + ": byte stride shorter than an element");
    const std::uint64_t start = static_cast<std::uint64_t>(view.byteOffset) + a.byteOffset;
    // The last element needs no padding behind it: three 12-byte elements at stride 16 end at
    // start + 2 * 16 + 12 = start + 44. An empty accessor is handled apart because count - 1 would
    // wrap around.
    const std::uint64_t end = a.count == 0 ? start : start + stride * (a.count - 1) + element;
    // Both limits are needed, since a view may itself declare more bytes than its buffer holds.
    if (end > static_cast<std::uint64_t>(view.byteOffset) + view.byteLength || end > data.size())
        fail(std::string(what) + ": accessor reaches past its buffer");
    for (std::size_t i = 0; i < a.count; ++i)
        visit(data.data() + start + stride * i, components, a.componentType, a.normalized);
}

// Reads an accessor into four-float elements whatever its width, once its shape is found among
// types. Missing components keep the defaults 0, 0, 0, 1, so a VEC3 colour comes out with alpha 1
// and a scalar sits in e[0].
std::vector<Element> readElements(const tinygltf::Model& m, int index, const char* what,
                                  std::initializer_list<int> types, std::size_t maxCount) {
    const tinygltf::Accessor& a = accessorAt(m, index, what);
    if (std::find(types.begin(), types.end(), a.type) == types.end())
        fail(std::string(what) + ": unexpected accessor type");
    std::vector<Element> out;
    // The count has not been checked at this point; the cap keeps a false one from reserving huge
    // memory before forEachElement refuses it.
    out.reserve(std::min(a.count, maxCount));
    const int size = componentSize(a.componentType);
    forEachElement(m, index, what, maxCount, [&](const unsigned char* p, int n, int type, bool normalized) {
        Element e{0, 0, 0, 1};
        for (int c = 0; c < n && c < 4; ++c) {
            e[static_cast<std::size_t>(c)] = readComponent(p + c * size, type, normalized);
            // Infinities and NaN stop here, so later range checks and the test of key order work
            // on ordinary numbers.
            if (!std::isfinite(e[static_cast<std::size_t>(c)]))
                fail(std::string(what) + ": not a finite number");
        }
        out.push_back(e);
    });
    return out;
}

// Copies each matrix whole, which is why the exact float 4x4 type is checked first: only then does
// forEachElement vouch for 64 bytes at p. The sixteen floats keep the file's order, as they do in
// localMatrixOf.
std::vector<Mat4> readMatrices(const tinygltf::Model& m, int index, std::size_t maxCount) {
    const tinygltf::Accessor& a = accessorAt(m, index, "inverse bind matrices");
    if (a.type != TINYGLTF_TYPE_MAT4 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        fail("inverse bind matrices: expected float 4x4 matrices");
    std::vector<Mat4> out;
    forEachElement(m, index, "inverse bind matrices", maxCount, [&](const unsigned char* p, int, int, bool) {
        Mat4 mat;
        std::memcpy(mat.m, p, sizeof mat.m);
        for (float f : mat.m)
            if (!std::isfinite(f)) fail("inverse bind matrices: not a finite number");
        out.push_back(mat);
    });
    return out;
}

// A node carries either a full matrix or separate translation, rotation and scale; the matrix wins
// when all 16 numbers are there. An absent part keeps its starting value, such as a scale of 1.
Mat4 localMatrixOf(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 mat;
        for (int i = 0; i < 16; ++i)
            mat.m[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return mat;
    }
    Vec3 t, s{1, 1, 1};
    Quat r;
    if (n.translation.size() == 3)
        t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.rotation.size() == 4)
        r = Quat{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])}
                .normalized();
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    return Mat4::trs(t, r, s);
}

// Expects a pure rotation. It solves for one component that is not near zero and divides by it: w
// when the trace is positive, otherwise the one belonging to the largest diagonal entry. A half
// turn about x has the diagonal 1, -1, -1 and trace -1, so the second branch runs with s = sqrt(4)
// * 2 = 4 and gives x = 1, w = 0.
Quat quatFromRotationMatrix(const Mat4& m) {
    const float trace = m.at(0, 0) + m.at(1, 1) + m.at(2, 2);
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m.at(2, 1) - m.at(1, 2)) / s, (m.at(0, 2) - m.at(2, 0)) / s, (m.at(1, 0) - m.at(0, 1)) / s,
             0.25f * s};
    } else if (m.at(0, 0) > m.at(1, 1) && m.at(0, 0) > m.at(2, 2)) {
        const float s = std::sqrt(1.0f + m.at(0, 0) - m.at(1, 1) - m.at(2, 2)) * 2;
        q = {0.25f * s, (m.at(0, 1) + m.at(1, 0)) / s, (m.at(0, 2) + m.at(2, 0)) / s,
             (m.at(2, 1) - m.at(1, 2)) / s};
    } else if (m.at(1, 1) > m.at(2, 2)) {
        const float s = std::sqrt(1.0f + m.at(1, 1) - m.at(0, 0) - m.at(2, 2)) * 2;
        q = {(m.at(0, 1) + m.at(1, 0)) / s, 0.25f * s, (m.at(1, 2) + m.at(2, 1)) / s,
             (m.at(0, 2) - m.at(2, 0)) / s};
    } else {
        const float s = std::sqrt(1.0f + m.at(2, 2) - m.at(0, 0) - m.at(1, 1)) * 2;
        q = {(m.at(0, 2) + m.at(2, 0)) / s, (m.at(1, 2) + m.at(2, 1)) / s, 0.25f * s,
             (m.at(1, 0) - m.at(0, 1)) / s};
    }
    return q.normalized();
}

// Translation, rotation and scale of a matrix without shear.
void decompose(const Mat4& m, Vec3& t, Quat& r, Vec3& s) {
    // Translation is the fourth column. Each scale is the length of an axis column and so is never
    // negative.
    t = {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    s = {Vec3{m.at(0, 0), m.at(1, 0), m.at(2, 0)}.length(), Vec3{m.at(0, 1), m.at(1, 1), m.at(2, 1)}.length(),
         Vec3{m.at(0, 2), m.at(1, 2), m.at(2, 2)}.length()};
    Mat4 rot = m;
    const float scales[3] = {s.x, s.y, s.z};
    // Dividing each column by its length leaves the rotation alone for quatFromRotationMatrix. A
    // column of length zero has no direction, so the identity's column stands in and nothing is
    // divided by zero.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            rot.at(row, c) = scales[c] > 0 ? m.at(row, c) / scales[c] : (row == c ? 1.0f : 0.0f);
    r = quatFromRotationMatrix(rot);
}

// glTF's frame to ours: x mirrored. Windings stay as they are: the mirror also turns which way round
// counts as the front (glTF's right-handed counter-clockwise is our left-handed one).
Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps turns about x and reverses those about y and z: a quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quat mirror(Quat q) { return {q.x, -q.y, -q.z, q.w}; }
// Equals S * m * S with S = diag(-1, 1, 1, 1): the row flip and the column flip cancel at (0, 0),
// and the rest of row 0 and column 0 change sign. As S * S is the identity, a product of mirrored
// matrices is the mirrored product, so bones, sockets and inverse binds can be converted one by
// one.
Mat4 mirror(const Mat4& m) {
    Mat4 out = m;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            if ((row == 0) != (c == 0)) out.at(row, c) = -m.at(row, c);
    return out;
}

// Reads external files only from the model's own folder (and nothing when it has none): a model from a
// mod cannot pull in other files of the machine.
struct FolderAccess {
    std::filesystem::path folder;

    bool inside(const std::string& path) const {
        if (folder.empty()) return false;
        std::error_code ec;
        const auto full = std::filesystem::weakly_canonical(path, ec);
        const auto root = std::filesystem::weakly_canonical(folder, ec);
        if (ec) return false;
        // For the folder /m/hero, /m/hero/tex/a.png becomes tex/a.png and is accepted, while
        // /m/other/a.png becomes ../other/a.png and is refused. An empty result means that no
        // relative path exists.
        const auto rel = full.lexically_relative(root);
        return !rel.empty() && *rel.begin() != "..";
    }
};

// tinygltf passes back the user pointer given to SetFsCallbacks, here the FolderAccess in
// parseModel. With the error_code overload a path that cannot be examined counts as absent instead
// of throwing.
bool fileExists(const std::string& path, void* user) {
    const auto& access = *static_cast<const FolderAccess*>(user);
    std::error_code ec;
    return access.inside(path) && std::filesystem::is_regular_file(path, ec);
}
std::string expandPath(const std::string& path, void*) { return path; }
bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& access = *static_cast<const FolderAccess*>(user);
    if (!access.inside(path)) {
        // Each message ends with a line break; parseModel keeps only the first line of the
        // collected text.
        if (err) *err += "file outside the model's folder: " + path + "\n";
        return false;
    }
    std::string why;
    auto bytes = readFileBytes(path, why);
    if (!bytes) {
        if (err) *err += path + ": " + why + "\n";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed\n";
    return false;
}

// Images are decoded here, PNG only, and only when pixels are wanted.
bool loadImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
    // Without pixels the image is accepted undecoded, which is why takeTexture looks at pixels_
    // before it looks at an image.
    if (!*static_cast<const bool*>(user)) return true;
    std::string why;
    auto decoded = decodePng({bytes, static_cast<std::size_t>(std::max(size, 0))}, why);
    if (!decoded) {
        if (err) *err += "image: " + why + "\n";
        return false;
    }
    image->width = decoded->width;
    image->height = decoded->height;
    // takeTexture checks for this form: four channels of one byte, so width * height * 4 bytes in
    // all.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(decoded->rgba);
    return true;
}

// Fills out_ from a parsed glTF model and is made for a single build call. Three numberings meet
// here: nodes of the file, joints of the skin, and bones of the asset, where parents precede
// children. jointOfNode_, boneOfJoint_ and nodeOfBone_ translate between them. The model and the
// asset are held by reference, so both must outlive the object, and the asset may be half filled
// after a failure.
class Builder {
  public:
    Builder(const tinygltf::Model& model, ModelAsset& out, bool pixels)
        : m_(model), out_(out), pixels_(pixels) {}

    // The order matters: bones need the world matrices and the chosen skin, and meshes, sockets
    // and clips need the bone tables. The frame change comes last because the steps before it
    // compute with glTF matrices.
    void build() {
        findParents();
        pickSkin();
        buildBones();
        // Meshes are added per node, so a mesh used by two nodes is stored twice, once for each
        // placement.
        for (std::size_t n = 0; n < m_.nodes.size(); ++n)
            if (m_.nodes[n].mesh >= 0) addMesh(static_cast<int>(n));
        if (out_.indices.empty()) fail("no triangles");
        buildSockets();
        buildClips();
        toEngineFrame();
    }

  private:
    // Inverts the child lists into parent_, with -1 for a root. A child listed twice, or under two
    // nodes, is refused, which leaves each node at most one parent.
    void findParents() {
        parent_.assign(m_.nodes.size(), -1);
        for (std::size_t n = 0; n < m_.nodes.size(); ++n)
            for (int child : m_.nodes[n].children) {
                if (child < 0 || child >= static_cast<int>(m_.nodes.size()) ||
                    parent_[std::size_t(child)] != -1 || child == static_cast<int>(n))
                    fail("node " + std::to_string(n) + " has a bad child list");
                parent_[static_cast<std::size_t>(child)] = static_cast<int>(n);
            }
        // A cycle would never reach a root.
        world_.assign(m_.nodes.size(), Mat4{});
        for (std::size_t n = 0; n < m_.nodes.size(); ++n) {
            int steps = 0;
            // A walk to the root takes fewer steps than there are nodes, so more steps mean it is
            // going round. This must pass before worldOf runs, whose recursion would not end on a
            // cycle.
            for (int p = parent_[n]; p >= 0; p = parent_[std::size_t(p)])
                if (++steps > static_cast<int>(m_.nodes.size())) fail("the node tree has a cycle");
        }
        std::vector<bool> done(m_.nodes.size(), false);
        for (std::size_t n = 0; n < m_.nodes.size(); ++n)
            worldOf(static_cast<int>(n), done);
    }

    // World matrix of node n: the parent's world times its own local matrix, computed once and
    // kept in world_. The recursion climbs until it meets a finished ancestor or a root, so nodes
    // may be stored in any order. world_ already has its full size, so the returned reference
    // stays valid.
    const Mat4& worldOf(int n, std::vector<bool>& done) {
        const auto i = static_cast<std::size_t>(n);
        if (!done[i]) {
            const Mat4 local = localMatrixOf(m_.nodes[i]);
            world_[i] = parent_[i] >= 0 ? worldOf(parent_[i], done) * local : local;
            done[i] = true;
        }
        return world_[i];
    }

    // Several mesh nodes may share the one skin, and skins that no mesh node uses are ignored.
    // Afterwards skin_ is a valid index, and later steps use it without a check.
    void pickSkin() {
        for (const auto& node : m_.nodes) {
            if (node.mesh < 0 || node.skin < 0) continue;
            if (node.skin >= static_cast<int>(m_.skins.size())) fail("a mesh names a missing skin");
            if (skin_ >= 0 && skin_ != node.skin) fail("more than one skin");
            skin_ = node.skin;
        }
        if (skin_ < 0) fail("no skinned mesh");
    }

    void buildBones() {
        const tinygltf::Skin& skin = m_.skins[static_cast<std::size_t>(skin_)];
        const auto& joints = skin.joints;
        if (joints.empty()) fail("the skin has no joints");
        if (joints.size() > static_cast<std::size_t>(kMaxBonesPerModel))
            fail("the skin has " + std::to_string(joints.size()) + " joints (at most " +
                 std::to_string(kMaxBonesPerModel) + ")");
        jointOfNode_.assign(m_.nodes.size(), -1);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            const int node = joints[j];
            if (node < 0 || node >= static_cast<int>(m_.nodes.size())) fail("a joint names a missing node");
            if (jointOfNode_[std::size_t(node)] != -1) fail("a node is listed twice as a joint");
            jointOfNode_[static_cast<std::size_t>(node)] = static_cast<int>(j);
        }
        // One entry per joint, in the skin's order; without an accessor the default-made entries
        // stay. joints.size() is also the limit passed to readMatrices, so surplus matrices fail
        // there and a shortage fails at the size test.
        std::vector<Mat4> inverseBind(joints.size());
        if (skin.inverseBindMatrices >= 0) {
            inverseBind = readMatrices(m_, skin.inverseBindMatrices, joints.size());
            if (inverseBind.size() != joints.size()) fail("inverse bind matrices: one per joint expected");
        }
        // Parent joint and depth of each joint; order bones by depth so parents come first.
        std::vector<int> parentJoint(joints.size(), -1), depth(joints.size(), 0);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            // Nodes that are not joints may sit between two joints, so the whole chain is climbed:
            // the first joint met is the parent, and each joint met adds one to the depth.
            for (int p = parent_[std::size_t(joints[j])]; p >= 0; p = parent_[std::size_t(p)])
                if (jointOfNode_[std::size_t(p)] >= 0) {
                    if (parentJoint[j] < 0) parentJoint[j] = jointOfNode_[std::size_t(p)];
                    ++depth[j];
                }
        }
        std::vector<int> order(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j)
            order[j] = static_cast<int>(j);
        // With depths {2, 0, 1}, order becomes {1, 2, 0} and boneOfJoint_ {2, 0, 1}, so joint 0
        // ends up as bone 2. A parent is one level shallower than its child and therefore comes
        // earlier, as modelMatrices requires. The stable sort keeps the file's order within a
        // level.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return depth[std::size_t(a)] < depth[std::size_t(b)]; });
        boneOfJoint_.assign(joints.size(), 0);
        for (std::size_t b = 0; b < order.size(); ++b)
            boneOfJoint_[static_cast<std::size_t>(order[b])] = static_cast<int>(b);
        for (int j : order) {
            const auto ju = static_cast<std::size_t>(j);
            const tinygltf::Node& node = m_.nodes[std::size_t(joints[ju])];
            Bone bone;
            bone.name = node.name.empty() ? "joint" + std::to_string(j) : node.name;
            bone.parent = parentJoint[ju] >= 0 ? boneOfJoint_[std::size_t(parentJoint[ju])] : -1;
            const Mat4& world = world_[std::size_t(joints[ju])];
            // Taken against the parent joint, not the parent node, so the transforms of nodes in
            // between are folded in. A root joint keeps its whole world matrix, and with it those
            // of the nodes above the skeleton.
            const Mat4 local =
                parentJoint[ju] >= 0
                    ? world_[std::size_t(joints[std::size_t(parentJoint[ju])])].inverse() * world
                    : world;
            decompose(local, bone.position, bone.rotation, bone.scale);
            bone.inverseBind = inverseBind[ju];
            out_.bones.push_back(std::move(bone));
            nodeOfBone_.push_back(joints[ju]);
        }
    }

    // The bone a node hangs under: itself when it is a joint, else its nearest joint ancestor, else the root.
    int boneUnder(int node) const {
        for (int n = node; n >= 0; n = parent_[std::size_t(n)])
            if (jointOfNode_[std::size_t(n)] >= 0)
                return boneOfJoint_[std::size_t(jointOfNode_[std::size_t(n)])];
        return 0;
    }

    // The bone's matrix in the bind pose, found by undoing the stored inverse. It is in glTF's
    // frame only until toEngineFrame has run.
    Mat4 boneBindWorld(int bone) const { return out_.bones[std::size_t(bone)].inverseBind.inverse(); }

    void addMesh(int nodeIndex) {
        const tinygltf::Node& node = m_.nodes[std::size_t(nodeIndex)];
        if (node.mesh >= static_cast<int>(m_.meshes.size())) fail("a node names a missing mesh");
        const tinygltf::Mesh& mesh = m_.meshes[std::size_t(node.mesh)];
        // A skinned mesh ignores its node's own transform, as glTF prescribes: the joints alone
        // place its vertices.
        const bool skinned = node.skin >= 0;
        // A rigid mesh rides on its bone: its vertices, put in the bind pose of that bone.
        const int rigidBone = skinned ? 0 : boneUnder(nodeIndex);
        // In the rest pose, skinning multiplies a vertex by world(bone) * inverseBind. Applying
        // inverse(inverseBind) * inverse(world(bone)) * world(node) here makes the whole product
        // reduce to world(node), so the mesh sits where its node puts it and follows the bone from
        // there.
        const Mat4 rigid = skinned ? Mat4{}
                                   : boneBindWorld(rigidBone) *
                                         world_[std::size_t(nodeOfBone_[std::size_t(rigidBone)])].inverse() *
                                         world_[std::size_t(nodeIndex)];
        for (const auto& prim : mesh.primitives) {
            // -1 stands for a mode the file left out, and glTF's default is triangles.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
                fail("only triangle meshes are supported");
            const auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            if (attr("POSITION") < 0) fail("a mesh without positions");
            const auto positions =
                readElements(m_, attr("POSITION"), "positions", {TINYGLTF_TYPE_VEC3}, kMaxVertices);
            const std::size_t count = positions.size();
            // An absent attribute gives an empty vector and a present one exactly count entries,
            // so the vertex loop needs only an empty() test before it indexes by vertex.
            const auto optional = [&](const char* name, const char* what, std::initializer_list<int> types) {
                std::vector<Element> v;
                if (attr(name) >= 0) {
                    v = readElements(m_, attr(name), what, types, kMaxVertices);
                    if (v.size() != count) fail(std::string(what) + ": one per vertex expected");
                }
                return v;
            };
            const auto normals = optional("NORMAL", "normals", {TINYGLTF_TYPE_VEC3});
            const auto uvs = optional("TEXCOORD_0", "texture coordinates", {TINYGLTF_TYPE_VEC2});
            const auto colors = optional("COLOR_0", "colours", {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4});
            const auto joints =
                skinned ? optional("JOINTS_0", "joints", {TINYGLTF_TYPE_VEC4}) : std::vector<Element>{};
            const auto weights =
                skinned ? optional("WEIGHTS_0", "weights", {TINYGLTF_TYPE_VEC4}) : std::vector<Element>{};
            if (skinned && (joints.empty() || weights.empty()))
                fail("a skinned mesh without joints and weights");
            Color factor;
            if (prim.material >= 0) {
                if (prim.material >= static_cast<int>(m_.materials.size()))
                    fail("a mesh names a missing material");
                const auto& pbr = m_.materials[std::size_t(prim.material)].pbrMetallicRoughness;
                if (pbr.baseColorFactor.size() == 4)
                    factor = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                              float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])};
                takeTexture(pbr.baseColorTexture.index);
            }
            if (out_.vertices.size() + count > kMaxVertices) fail("too many vertices");
            // Each primitive numbers its vertices from 0, so its indices are shifted by what is
            // already stored: after a primitive of 100 vertices, index 5 of the next becomes 105.
            const auto base = static_cast<std::uint32_t>(out_.vertices.size());
            const std::size_t jointCount = m_.skins[std::size_t(skin_)].joints.size();
            for (std::size_t i = 0; i < count; ++i) {
                SkinnedVertex v;
                const Element& p = positions[i];
                v.position = {p[0], p[1], p[2]};
                if (!normals.empty()) v.normal = Vec3{normals[i][0], normals[i][1], normals[i][2]};
                if (!uvs.empty()) v.uv = {uvs[i][0], uvs[i][1]};
                if (!colors.empty()) v.color = {colors[i][0], colors[i][1], colors[i][2], colors[i][3]};
                // Primitives are merged without their materials, so each factor lives on in the
                // vertex colours: a red of 0.5 under a factor of 0.5 is stored as 0.25.
                v.color = {v.color.r * factor.r, v.color.g * factor.g, v.color.b * factor.b,
                           v.color.a * factor.a};
                if (skinned) {
                    float sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        const float j = joints[i][std::size_t(k)];
                        const float w = std::max(weights[i][std::size_t(k)], 0.0f);
                        // Only slots that carry weight are checked; an unused slot may name any
                        // joint and is stored as bone 0. The others are translated from joint to
                        // bone numbers, since the sort by depth may have moved them.
                        if (w > 0 && (j < 0 || j >= static_cast<float>(jointCount)))
                            fail("a vertex names a missing joint");
                        v.joints[k] = w > 0 ? static_cast<std::uint8_t>(boneOfJoint_[std::size_t(j)]) : 0;
                        v.weights[k] = w;
                        sum += w;
                    }
                    // Makes the weights sum to 1: 0.6, 0.2, 0, 0 become 0.75, 0.25, 0, 0. A vertex
                    // without any positive weight cannot be scaled that way and is tied wholly to
                    // bone 0.
                    if (sum > 0)
                        for (float& w : v.weights)
                            w /= sum;
                    else
                        v.weights[0] = 1;
                } else {
                    v.position = rigid.transformPoint(v.position);
                    v.normal = rigid.transformDirection(v.normal);
                    v.joints[0] = static_cast<std::uint8_t>(rigidBone);
                }
                out_.vertices.push_back(v);
            }
            std::vector<std::uint32_t> indices;
            if (prim.indices >= 0) {
                const auto& a = accessorAt(m_, prim.indices, "indices");
                // readElements checks the shape but not the component type, so float indices have
                // to be refused here.
                if (a.type != TINYGLTF_TYPE_SCALAR || a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
                    fail("indices: expected unsigned integers");
                for (const Element& e :
                     readElements(m_, prim.indices, "indices", {TINYGLTF_TYPE_SCALAR}, kMaxIndices))
                    indices.push_back(static_cast<std::uint32_t>(e[0]));
            } else {
                // Without an index list the vertices form triangles in their stored order: 0 1 2,
                // then 3 4 5, and so on.
                for (std::size_t i = 0; i < count; ++i)
                    indices.push_back(static_cast<std::uint32_t>(i));
            }
            if (indices.size() % 3) fail("indices: not a whole number of triangles");
            if (out_.indices.size() + indices.size() > kMaxIndices) fail("too many triangles");
            for (std::uint32_t i : indices) {
                // Compared with this primitive's own count before the shift, so an index cannot
                // reach the vertices of another primitive.
                if (i >= count) fail("indices: a vertex out of range");
                out_.indices.push_back(base + i);
            }
        }
    }

    // Keeps the first base colour texture it meets; once one is held, later ones are not even
    // checked. Without pixels nothing is taken, because the images were never decoded.
    void takeTexture(int textureIndex) {
        if (textureIndex < 0 || out_.baseColor || !pixels_) return;
        if (textureIndex >= static_cast<int>(m_.textures.size())) fail("a material names a missing texture");
        const int source = m_.textures[std::size_t(textureIndex)].source;
        if (source < 0 || source >= static_cast<int>(m_.images.size()))
            fail("a texture names a missing image");
        const tinygltf::Image& image = m_.images[std::size_t(source)];
        if (image.width <= 0 || image.height <= 0 || image.component != 4 ||
            image.image.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
            fail("the base colour image is not a PNG the game can read");
        out_.baseColor = PixelImage{image.width, image.height, image.image};
    }

    // A socket is a named node that is neither mesh nor joint but hangs somewhere below a joint,
    // such as an empty node placed at a hand. Nodes outside the skeleton are left out.
    void buildSockets() {
        for (std::size_t n = 0; n < m_.nodes.size(); ++n) {
            const auto& node = m_.nodes[n];
            if (node.mesh >= 0 || jointOfNode_[n] >= 0 || node.name.empty()) continue;
            int joint = -1;
            for (int p = parent_[n]; p >= 0 && joint < 0; p = parent_[std::size_t(p)])
                joint = jointOfNode_[std::size_t(p)];
            if (joint < 0) continue;
            const int bone = boneOfJoint_[std::size_t(joint)];
            const int jointNode = m_.skins[std::size_t(skin_)].joints[std::size_t(joint)];
            // Relative to the joint, with the nodes in between folded in, so the bone's model
            // matrix times this gives the socket's place in the model.
            out_.sockets.push_back({node.name, bone, world_[std::size_t(jointNode)].inverse() * world_[n]});
        }
    }

    // Channels for nodes outside the skin, or for morph weights, are dropped. A clip is stored
    // even if no track is left, so its name can still be found.
    void buildClips() {
        for (std::size_t a = 0; a < m_.animations.size(); ++a) {
            const auto& anim = m_.animations[a];
            AnimationClip clip;
            clip.name = anim.name.empty() ? "animation" + std::to_string(a) : anim.name;
            for (const auto& channel : anim.channels) {
                if (channel.target_node < 0 || channel.target_node >= static_cast<int>(m_.nodes.size()))
                    fail("clip " + clip.name + ": a channel names a missing node");
                const int joint = jointOfNode_[std::size_t(channel.target_node)];
                if (joint < 0) continue;
                ClipTrack track;
                track.bone = boneOfJoint_[std::size_t(joint)];
                int width = 3;
                if (channel.target_path == "translation")
                    track.channel = ClipChannel::Translation;
                else if (channel.target_path == "rotation")
                    track.channel = ClipChannel::Rotation, width = 4;
                else if (channel.target_path == "scale")
                    track.channel = ClipChannel::Scale;
                else
                    continue; // morph weights: not used
                if (channel.sampler < 0 || channel.sampler >= static_cast<int>(anim.samplers.size()))
                    fail("clip " + clip.name + ": a channel names a missing sampler");
                const auto& sampler = anim.samplers[std::size_t(channel.sampler)];
                for (const Element& e :
                     readElements(m_, sampler.input, "key times", {TINYGLTF_TYPE_SCALAR}, kMaxKeys))
                    track.times.push_back(e[0]);
                // Sampling falls back to the first or last key without asking whether there is
                // one, so an empty track must not get through.
                if (track.times.empty()) fail("clip " + clip.name + ": a channel without keys");
                // The sampling code finds keys by binary search and needs ascending times. Equal
                // neighbours are allowed and make an instant jump.
                for (std::size_t i = 1; i < track.times.size(); ++i)
                    if (!(track.times[i] >= track.times[i - 1]))
                        fail("clip " + clip.name + ": key times go backwards");
                if (track.times.front() < 0) fail("clip " + clip.name + ": a key before time 0");
                const auto values =
                    readElements(m_, sampler.output, "key values",
                                 {width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, kMaxKeys * 3);
                const bool cubic = sampler.interpolation == "CUBICSPLINE";
                track.step = sampler.interpolation == "STEP";
                // Four cubic keys need 12 values, and key 2 then reads entry 2 * 3 + 1 = 7; four
                // keys of another kind need 4 values.
                if (values.size() != track.times.size() * (cubic ? 3 : 1))
                    fail("clip " + clip.name + ": key values do not match key times");
                for (std::size_t i = 0; i < track.times.size(); ++i) {
                    // A cubic key is (in-tangent, value, out-tangent): the values alone, joined linearly.
                    const Element& e = values[cubic ? i * 3 + 1 : i];
                    track.values.push_back({e[0], e[1], e[2], e[3]});
                }
                // The latest key over all kept tracks sets the length; dropped channels do not
                // count.
                clip.length = std::max(clip.length, track.times.back());
                clip.tracks.push_back(std::move(track));
            }
            out_.clips.push_back(std::move(clip));
        }
    }

    // Converts the stored values in place and must run exactly once, since a second pass would
    // undo the first. Scales are left alone, because mirroring an axis does not change lengths
    // along it.
    void toEngineFrame() {
        for (Bone& b : out_.bones) {
            b.position = mirror(b.position);
            b.rotation = mirror(b.rotation);
            b.inverseBind = mirror(b.inverseBind);
        }
        for (Socket& s : out_.sockets)
            s.local = mirror(s.local);
        for (SkinnedVertex& v : out_.vertices) {
            v.position = mirror(v.position);
            v.normal = mirror(v.normal);
            // Distance of the farthest stored vertex from the model's origin; an animated pose may
            // reach beyond it.
            out_.radius = std::max(out_.radius, v.position.length());
        }
        for (AnimationClip& clip : out_.clips)
            for (ClipTrack& t : clip.tracks)
                for (Vec4& v : t.values)
                    if (t.channel == ClipChannel::Translation)
                        v.x = -v.x;
                    else if (t.channel == ClipChannel::Rotation)
                        v = {v.x, -v.y, -v.z, v.w};
    }

    const tinygltf::Model& m_;
    ModelAsset& out_;
    bool pixels_;
    std::vector<int> parent_;
    // Rest-pose world matrix of each node, in glTF's frame.
    std::vector<Mat4> world_;
    std::vector<int> jointOfNode_;
    // Indexed by the joint number that vertices and clips refer to after the node lookup; differs
    // from it wherever the sort by depth moved a joint.
    std::vector<int> boneOfJoint_;
    std::vector<int> nodeOfBone_;
    int skin_ = -1;
};

} // namespace

// Of several bones with the same name the first wins, which is the one nearest the root. -1 means
// there is none.
int ModelAsset::findBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int ModelAsset::findSocket(std::string_view name) const {
    for (std::size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into clips, so it is good only while the asset lives and its clip list is
// unchanged.
const AnimationClip* ModelAsset::findClip(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

std::shared_ptr<const ModelAsset> parseModel(std::span<const std::uint8_t> bytes, std::string_view name,
                                             const std::filesystem::path& folder,
                                             const ModelLoadOptions& options, std::string& error) {
    // tinygltf takes the length as an unsigned int, and the casts below would cut a larger size
    // short.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "file too large";
        return nullptr;
    }
    tinygltf::TinyGLTF reader;
    // access and pixels are handed to the reader by address, so they must stay alive until loading
    // is done.
    FolderAccess access{folder};
    reader.SetFsCallbacks({&fileExists, &expandPath, &readWholeFile, &refuseWrite, &access});
    bool pixels = options.pixels;
    reader.SetImageLoader(&loadImage, &pixels);
    tinygltf::Model model;
    std::string err, warn;
    // A binary file starts with the four bytes glTF; anything else is tried as JSON text. The size
    // test keeps the comparison within very short input.
    const bool binary = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "glTF");
    const std::string base = folder.string();
    const bool ok =
        binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                             static_cast<unsigned>(bytes.size()), base)
               : reader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), base);
    if (!ok) {
        // tinygltf's messages run over several lines; the first says what broke.
        error = err.substr(0, err.find('\n'));
        if (error.empty()) error = "not a glTF 2.0 file";
        return nullptr;
    }
    auto asset = std::make_shared<ModelAsset>();
    asset->source = std::string(name);
    // If the build throws, the half-filled asset is dropped and the caller gets null.
    try {
        Builder(model, *asset, options.pixels).build();
    } catch (const LoadError& e) {
        error = e.what;
        return nullptr;
    }
    return asset;
}

std::shared_ptr<const ModelAsset> loadModel(const std::filesystem::path& path,
                                            const ModelLoadOptions& options) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, bool>, std::shared_ptr<const ModelAsset>> cache;
    // Held while reading and parsing too, so two threads asking for the same model load it once; a
    // request for another model waits meanwhile.
    const std::lock_guard lock(mutex);
    // The pixel choice is part of the key, since an asset loaded without pixels has no base colour
    // image. Paths are compared as spelled, so two spellings of one file are loaded separately.
    const auto key = std::make_pair(path.string(), options.pixels);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const ModelAsset> asset;
    if (auto bytes = readFileBytes(path, error))
        asset = parseModel(*bytes, path.string(), path.parent_path(), options, error);
    if (!asset) Log::error("assets: " + path.string() + ": " + error);
    // A failure is stored too, as null, so it is logged once per key and the file is not read
    // again while the program runs. The map shares ownership, so loaded assets also stay in memory
    // that long.
    cache.emplace(key, asset);
    return asset;
}

} // namespace gw
