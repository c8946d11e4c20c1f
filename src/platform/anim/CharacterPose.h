#pragma once
// Poses of a model's skeleton: each bone's local translation, rotation and scale. Clips are sampled
// into a pose, poses blended, clips laid over a pose as a change from the rest pose, and a pose turned
// into the matrices the skinning reads (bone in model space times the inverse bind).
#include <span>

#include "platform/assets/ModelAsset.h"

namespace gw {

struct BoneLocal {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
};

// out[b] = the rest pose of bone b; `out` holds one entry per bone.
void restPose(const ModelAsset& model, std::span<BoneLocal> out);
// Overwrites the bones the clip animates with their values at `time` (seconds; a loop wraps, a one-shot
// clip holds its ends); bones it does not animate keep what `pose` had.
void sampleClip(const AnimationClip& clip, float time, bool loop, std::span<BoneLocal> pose);
// pose = pose blended towards `other` by weight (0 keeps pose, 1 gives other).
void blendPoses(std::span<BoneLocal> pose, std::span<const BoneLocal> other, float weight);
// Lays the clip at `time` over the pose as a change from the rest pose, by `weight` (a one-shot: its
// ends are held).
void addClip(const ModelAsset& model, const AnimationClip& clip, float time, float weight,
             std::span<BoneLocal> pose);
// Lays the clip at `time` over the pose: the bones it animates move towards the clip's values by
// `weight` (a one-shot: its ends are held); the others keep the pose.
void overlayClip(const AnimationClip& clip, float time, float weight, std::span<BoneLocal> pose);
// Bone-to-model matrices of the pose (parents come first in a model).
void modelMatrices(const ModelAsset& model, std::span<const BoneLocal> pose, std::span<Mat4> out);
// What the skinning multiplies vertices by: model matrix times inverse bind, per bone.
void skinningMatrices(const ModelAsset& model, std::span<const Mat4> boneToModel, std::span<Mat4> out);

} // namespace gw
