/*
 * Turns a model into a glTF JSON document and one binary buffer. Vertex streams, inverse bind
 * matrices and animation keys go through Buffer::add, which appends the bytes and registers a view
 * and an accessor in the document; the returned accessor index is then stored where the data is
 * used. Node numbers follow the order of bones, sockets and mesh, and the skin, sockets and
 * animation channels all rely on that order. The files are written last, once the buffer's final
 * size is known.
 */
#include "GltfWriter.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "AssetWriter.h"

namespace assetgen {

namespace {

using nlohmann::json;

// Six decimals: shorter files, and the same text whatever the last bits of a sine were.
double rounded(float v) {
    const double r = std::round(static_cast<double>(v) * 1e6) / 1e6;
    // The mirrored x of a point on the centre plane is -0.0, which compares equal to 0 and is
    // replaced here.
    return r == 0 ? 0.0 : r; // no "-0.0"
}

json vec(gw::Vec3 v) { return json::array({rounded(-v.x), rounded(v.y), rounded(v.z)}); }
// Mirroring x reverses turns about y and z and keeps those about x. A quarter turn about y, (0,
// 0.7071, 0, 0.7071), becomes (0, -0.7071, 0, 0.7071).
json quat(gw::Quat q) { return json::array({rounded(q.x), rounded(-q.y), rounded(-q.z), rounded(q.w)}); }

class Buffer {
  public:
    // Appends the bytes as a buffer view and an accessor; returns the accessor's index.
    int add(json& doc, const void* data, std::size_t bytes, int componentType, const char* type,
            std::size_t count, bool normalized = false, json min = nullptr, json max = nullptr) {
        // glTF wants an accessor's data aligned to its component size, and floats take four bytes.
        // The padding comes before the offset is taken, so it belongs to no view: after 6 bytes,
        // two zeros are added and the new view starts at 8.
        while (data_.size() % 4)
            data_.push_back(0);
        const std::size_t offset = data_.size();
        const auto* p = static_cast<const std::uint8_t*>(data);
        data_.insert(data_.end(), p, p + bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        json accessor = {{"bufferView", doc["bufferViews"].size() - 1},
                         {"componentType", componentType},
                         {"count", count},
                         {"type", type}};
        if (normalized) accessor["normalized"] = true;
        // Left out unless given. glTF requires these bounds for vertex positions and for animation
        // key times, and those calls pass them.
        if (!min.is_null()) accessor["min"] = std::move(min);
        if (!max.is_null()) accessor["max"] = std::move(max);
        doc["accessors"].push_back(std::move(accessor));
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    const std::vector<std::uint8_t>& bytes() const { return data_; }

  private:
    std::vector<std::uint8_t> data_;
};

constexpr int kFloat = 5126, kUnsignedByte = 5121;

// The float, rounded as the JSON is, so the buffer does not carry noise either.
float clean(float v) { return static_cast<float>(rounded(v)); }

} // namespace

// The model needs at least one bone, and bone 0 has to be the root of the others: the scene and
// the skin's skeleton both name node 0.
void writeGltf(const std::filesystem::path& root, const std::string& folder, const GltfModel& model) {
    json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "Gatewatch assetgen"}};
    doc["bufferViews"] = json::array();
    doc["accessors"] = json::array();
    Buffer buffer;

    // Vertex streams, mirrored into glTF's frame.
    std::vector<float> positions, normals, weights;
    std::vector<std::uint8_t> colors, joints;
    gw::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const GltfVertex& v : model.vertices) {
        // Negating x also reverses the winding of each triangle as seen from its front. The corner
        // order is left alone, so triangles that are clockwise in the engine's frame come out
        // counter-clockwise, which is glTF's front. The bounds below use the rounded values, so
        // they match the buffer exactly.
        const gw::Vec3 p{clean(-v.position.x), clean(v.position.y), clean(v.position.z)};
        positions.insert(positions.end(), {p.x, p.y, p.z});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        normals.insert(normals.end(), {clean(-v.normal.x), clean(v.normal.y), clean(v.normal.z)});
        colors.insert(colors.end(), v.color.begin(), v.color.end());
        joints.insert(joints.end(), v.joints.begin(), v.joints.end());
        for (float w : v.weights)
            weights.push_back(clean(w));
    }
    const std::size_t n = model.vertices.size();
    json attributes;
    attributes["POSITION"] = buffer.add(doc, positions.data(), positions.size() * 4, kFloat, "VEC3", n, false,
                                        json::array({lo.x, lo.y, lo.z}), json::array({hi.x, hi.y, hi.z}));
    attributes["NORMAL"] = buffer.add(doc, normals.data(), normals.size() * 4, kFloat, "VEC3", n);
    // Normalized, so a byte of 255 is read as 1.0. The joints below are bytes too but stay plain
    // integers, because they are indices.
    attributes["COLOR_0"] = buffer.add(doc, colors.data(), colors.size(), kUnsignedByte, "VEC4", n, true);
    attributes["JOINTS_0"] = buffer.add(doc, joints.data(), joints.size(), kUnsignedByte, "VEC4", n);
    attributes["WEIGHTS_0"] = buffer.add(doc, weights.data(), weights.size() * 4, kFloat, "VEC4", n);
    doc["materials"] = {{{"name", model.name},
                         {"pbrMetallicRoughness", {{"metallicFactor", 0.0}, {"roughnessFactor", 0.9}}}}};
    doc["meshes"] = {{{"name", model.name}, {"primitives", {{{"attributes", attributes}, {"material", 0}}}}}};

    // Bones are nodes 0..B-1 (in bone order); then the sockets; the mesh node last.
    std::vector<gw::Vec3> restWorld;
    json nodes = json::array();
    for (const GltfBone& b : model.bones) {
        // Reads the parent's finished sum, which is why a parent must come before its children. A
        // parent at height 1 and an offset of 0.5 give 1.5.
        restWorld.push_back(b.parent >= 0 ? restWorld[std::size_t(b.parent)] + b.position : b.position);
        nodes.push_back({{"name", b.name}, {"translation", vec(b.position)}});
    }
    const std::size_t firstSocket = nodes.size();
    for (const GltfSocket& s : model.sockets) {
        json node = {{"name", s.name}, {"translation", vec(s.position)}};
        if (s.rotation != gw::Quat::identity()) node["rotation"] = quat(s.rotation);
        nodes.push_back(std::move(node));
        // Socket numbers count from the first socket node: with 20 bones, a socket hanging under
        // socket 2 becomes a child of node 22.
        const std::size_t parent = s.bone >= 0 ? std::size_t(s.bone) : firstSocket + std::size_t(s.socket);
        nodes[parent]["children"].push_back(nodes.size() - 1);
    }
    for (std::size_t b = 0; b < model.bones.size(); ++b)
        if (model.bones[b].parent >= 0) nodes[std::size_t(model.bones[b].parent)]["children"].push_back(b);
    nodes.push_back({{"name", model.name}, {"mesh", 0}, {"skin", 0}});
    doc["nodes"] = nodes;
    doc["scenes"] = {{{"nodes", {0, nodes.size() - 1}}}};
    doc["scene"] = 0;

    // Inverse bind matrices: the rest pose has no rotation, so each is a translation back to the origin.
    std::vector<float> inverseBind;
    json skinJoints = json::array();
    for (std::size_t b = 0; b < model.bones.size(); ++b) {
        const gw::Vec3 w = restWorld[b];
        // The matrix is stored column by column, so the translation sits in elements 12 to 14. A
        // bone at (0.2, 1.5, 0) is at (-0.2, 1.5, 0) in glTF's frame, and the way back to the
        // origin is (0.2, -1.5, 0): x keeps its sign, y and z change theirs.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, clean(w.x), clean(-w.y), clean(-w.z), 1};
        inverseBind.insert(inverseBind.end(), m, m + 16);
        // Joint b is node b, so the bone numbers in the vertices need no translation.
        skinJoints.push_back(b);
    }
    const int ibm =
        buffer.add(doc, inverseBind.data(), inverseBind.size() * 4, kFloat, "MAT4", model.bones.size());
    doc["skins"] = {
        {{"name", model.name}, {"joints", skinJoints}, {"inverseBindMatrices", ibm}, {"skeleton", 0}}};

    json animations = json::array();
    for (const GltfClip& clip : model.clips) {
        std::vector<float> times;
        for (float t : clip.times)
            times.push_back(clean(t));
        // All tracks of a clip share this one accessor. The first and last times serve as the
        // bounds, so a clip needs at least one key and its times must ascend.
        const int input = buffer.add(doc, times.data(), times.size() * 4, kFloat, "SCALAR", times.size(),
                                     false, json::array({times.front()}), json::array({times.back()}));
        json samplers = json::array(), channels = json::array();
        for (const GltfTrack& track : clip.tracks) {
            std::vector<float> values;
            if (track.translation)
                for (gw::Vec3 v : track.translations)
                    values.insert(values.end(), {clean(-v.x), clean(v.y), clean(v.z)});
            else
                for (gw::Quat q : track.rotations)
                    values.insert(values.end(), {clean(q.x), clean(-q.y), clean(-q.z), clean(q.w)});
            // The count comes from the clip's times, so a track must hold exactly one value per
            // key.
            const int output = buffer.add(doc, values.data(), values.size() * 4, kFloat,
                                          track.translation ? "VEC3" : "VEC4", clip.times.size());
            samplers.push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
            channels.push_back(
                {{"sampler", samplers.size() - 1},
                 {"target",
                  {{"node", track.bone}, {"path", track.translation ? "translation" : "rotation"}}}});
        }
        animations.push_back({{"name", clip.name}, {"samplers", samplers}, {"channels", channels}});
    }
    // glTF does not allow an empty array here, so a model without clips has no such key.
    if (!animations.empty()) doc["animations"] = animations;

    doc["buffers"] = {{{"byteLength", buffer.bytes().size()}, {"uri", model.name + ".bin"}}};
    writeFile(root, folder + "/" + model.name + ".bin", buffer.bytes());
    writeText(root, folder + "/" + model.name + ".gltf", doc.dump(1) + "\n");
}

} // namespace assetgen
