#pragma once
// Writes a skinned model as glTF 2.0: NAME.gltf (JSON) beside NAME.bin (its buffer). Everything is given
// in the engine's frame (Y up, +Z forward, +X right, metres) and turned into glTF's on the way out (its
// +X is our -X). The output is the same bytes on every run: keys in sorted order, numbers rounded, the
// buffer laid out in a fixed order.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Quaternion.h"

namespace assetgen {

struct GltfVertex {
    gw::Vec3 position;
    gw::Vec3 normal;
    std::array<std::uint8_t, 4> color{255, 255, 255, 255};
    std::array<std::uint8_t, 4> joints{0, 0, 0, 0};
    std::array<float, 4> weights{1, 0, 0, 0};
};

struct GltfBone {
    std::string name;
    int parent = -1;   ///< below this bone's index
    gw::Vec3 position; ///< the rest pose, relative to the parent (rest rotations are the identity)
};

// A named node without a mesh hanging under a bone or another socket (a grip, a muzzle, an eye).
struct GltfSocket {
    std::string name;
    int bone = -1;     ///< the bone it hangs under, or -1 with `socket` set
    int socket = -1;   ///< the socket it hangs under (listed earlier)
    gw::Vec3 position; ///< relative to what it hangs under
    gw::Quat rotation; ///< its axes, relative to what it hangs under
};

struct GltfTrack {
    int bone = 0;
    bool translation = false;           ///< else rotation
    std::vector<gw::Vec3> translations; ///< one per key time, relative to the parent
    std::vector<gw::Quat> rotations;
};

struct GltfClip {
    std::string name;
    std::vector<float> times;
    std::vector<GltfTrack> tracks;
};

struct GltfModel {
    std::string name; ///< files NAME.gltf and NAME.bin
    std::vector<GltfBone> bones;
    std::vector<GltfSocket> sockets;
    std::vector<GltfVertex> vertices; ///< three per triangle, front faces as the engine's renderer draws them
    std::vector<GltfClip> clips;
};

// Writes root/folder/NAME.gltf and NAME.bin.
void writeGltf(const std::filesystem::path& root, const std::string& folder, const GltfModel& model);

} // namespace assetgen
