#pragma once
// A character model as the game reads it from a glTF 2.0 file (.gltf with its buffers, or .glb): one
// skinned mesh, its skeleton, its animation clips and its sockets, converted to the engine's frame
// (glTF is right-handed: its +X is our -X, so positions, rotations and windings are mirrored on load).
//
// What a model must hold: one skin; every mesh either skinned to it or hung under one of its joints
// (then moved rigidly with that joint); positions, and optionally normals, COLOR_0, TEXCOORD_0 with a
// base colour texture (PNG), JOINTS_0 and WEIGHTS_0. The material's base colour factor is folded into the
// vertex colours. Clips are the file's animations, by name; channels aimed at nodes that are not joints
// are left out. Sockets are nodes without a mesh that hang under a joint (a weapon grip, a muzzle).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/PixelImage.h"
#include "platform/math/Matrix.h"

namespace gw {

inline constexpr int kMaxBonesPerModel = 64; ///< what one draw can upload

struct SkinnedVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
    std::uint8_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0}; ///< sum to 1
};

struct Bone {
    std::string name;
    int parent = -1; ///< always below this bone's own index
    // The rest pose, relative to the parent.
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    Mat4 inverseBind; ///< model space to this bone's space in the bind pose
};

struct Socket {
    std::string name;
    int bone = 0;
    Mat4 local; ///< the socket in its bone's space
};

enum class ClipChannel : std::uint8_t { Translation, Rotation, Scale };

struct ClipTrack {
    int bone = 0;
    ClipChannel channel = ClipChannel::Rotation;
    bool step = false;        ///< hold each key until the next (otherwise linear, rotations by slerp)
    std::vector<float> times; ///< ascending seconds
    std::vector<Vec4> values; ///< one per time: xyz, or a quaternion as xyzw
};

struct AnimationClip {
    std::string name;
    float length = 0; ///< seconds, the last key's time
    std::vector<ClipTrack> tracks;
};

struct ModelAsset {
    std::string source; ///< the file, for messages
    std::vector<Bone> bones;
    std::vector<Socket> sockets;
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices; ///< three per triangle, counter-clockwise seen from outside
    std::vector<AnimationClip> clips;
    std::optional<PixelImage> baseColor; ///< only when pixels were asked for
    float radius = 0;                    ///< of a sphere about the origin holding the bind pose

    int findBone(std::string_view name) const;
    int findSocket(std::string_view name) const;
    const AnimationClip* findClip(std::string_view name) const;
};

struct ModelLoadOptions {
    bool pixels = true; ///< decode the base colour texture (headless runs ask for none)
};

// Parses a model from its bytes (.glb, or .gltf text; told apart by the binary header). `folder` is
// where external buffers and images are looked for; an empty folder allows none. Null with `error` set
// when the bytes are not a model the game can use.
std::shared_ptr<const ModelAsset> parseModel(std::span<const std::uint8_t> bytes, std::string_view name,
                                             const std::filesystem::path& folder,
                                             const ModelLoadOptions& options, std::string& error);

// Loads a model file once per process (later calls share it). A missing or damaged file gives one error
// line naming it, the first time, and null every time.
std::shared_ptr<const ModelAsset> loadModel(const std::filesystem::path& path,
                                            const ModelLoadOptions& options = {});

} // namespace gw
