/*
 * Samples keyframe tracks into per-bone local transforms, combines such poses and turns the result
 * into matrices. sampleClip, addClip and overlayClip all go through clipTime and sampleTrack and
 * differ in what they do with the sampled value: replace, add the change from rest, or blend
 * towards it. Nothing is kept between calls; the caller owns the pose and matrix storage.
 */
#include "platform/anim/CharacterPose.h"

#include <algorithm>
#include <cmath>

namespace gw {

namespace {

// The key pair around `time` and the fraction between them.
void locate(const std::vector<float>& times, float time, std::size_t& i, std::size_t& j, float& f) {
    // Needs at least one key and ascending times. For keys {0, 0.5, 1} and time 0.6 this gives i =
    // 1, j = 2, f = 0.2. Outside the keys the nearest end is held. Where two keys share a time,
    // the later one counts from that moment.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    if (it == times.begin()) {
        i = j = 0;
        f = 0;
        return;
    }
    if (it == times.end()) {
        i = j = times.size() - 1;
        f = 0;
        return;
    }
    j = static_cast<std::size_t>(it - times.begin());
    i = j - 1;
    const float span = times[j] - times[i];
    f = span > 0 ? (time - times[i]) / span : 0;
}

void sampleTrack(const ClipTrack& track, float time, BoneLocal& bone) {
    std::size_t i = 0, j = 0;
    float f = 0;
    locate(track.times, time, i, j, f);
    // A step track holds the earlier key until the next one is reached.
    if (track.step) f = 0;
    const Vec4 a = track.values[i], b = track.values[j];
    switch (track.channel) {
    case ClipChannel::Translation:
        bone.position = lerp(a.xyz(), b.xyz(), f);
        break;
    case ClipChannel::Scale:
        bone.scale = lerp(a.xyz(), b.xyz(), f);
        break;
    case ClipChannel::Rotation:
        bone.rotation = gw::lerp(Quat{a.x, a.y, a.z, a.w}, Quat{b.x, b.y, b.z, b.w}, f);
        break;
    }
}

float clipTime(const AnimationClip& clip, float time, bool loop) {
    if (clip.length <= 0) return 0;
    if (loop) {
        // fmod keeps the sign, so -0.25 in a clip of length 1 is shifted to 0.75.
        time = std::fmod(time, clip.length);
        return time < 0 ? time + clip.length : time;
    }
    return std::clamp(time, 0.0f, clip.length);
}

} // namespace

void restPose(const ModelAsset& model, std::span<BoneLocal> out) {
    for (std::size_t b = 0; b < model.bones.size() && b < out.size(); ++b)
        out[b] = {model.bones[b].position, model.bones[b].rotation, model.bones[b].scale};
}

void sampleClip(const AnimationClip& clip, float time, bool loop, std::span<BoneLocal> pose) {
    const float t = clipTime(clip, time, loop);
    // The cast turns a negative bone index into a huge one, so a single test skips both kinds of
    // bad index.
    for (const ClipTrack& track : clip.tracks)
        if (static_cast<std::size_t>(track.bone) < pose.size())
            sampleTrack(track, t, pose[std::size_t(track.bone)]);
}

void blendPoses(std::span<BoneLocal> pose, std::span<const BoneLocal> other, float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0) return;
    for (std::size_t b = 0; b < pose.size() && b < other.size(); ++b) {
        // Full weight copies the bone exactly, without going through the interpolation.
        if (weight >= 1) {
            pose[b] = other[b];
            continue;
        }
        pose[b].position = lerp(pose[b].position, other[b].position, weight);
        pose[b].rotation = gw::lerp(pose[b].rotation, other[b].rotation, weight);
        pose[b].scale = lerp(pose[b].scale, other[b].scale, weight);
    }
}

void addClip(const ModelAsset& model, const AnimationClip& clip, float time, float weight,
             std::span<BoneLocal> pose) {
    if (weight <= 0) return;
    const float t = clipTime(clip, time, false);
    for (const ClipTrack& track : clip.tracks) {
        const auto b = static_cast<std::size_t>(track.bone);
        if (b >= pose.size() || b >= model.bones.size()) continue;
        const Bone& rest = model.bones[b];
        // Starting from the rest pose leaves the channels this track does not write with no
        // change.
        BoneLocal sampled{rest.position, rest.rotation, rest.scale};
        sampleTrack(track, t, sampled);
        switch (track.channel) {
        case ClipChannel::Translation:
            // With rest y = 1, sampled y = 1.2 and weight 0.5, a pose at 1.4 moves to 1.5.
            pose[b].position = pose[b].position + (sampled.position - rest.position) * weight;
            break;
        case ClipChannel::Rotation: {
            // The turn from rest to sample in the bone's own frame, which is why it is multiplied
            // on the right of the pose's rotation.
            const Quat delta = rest.rotation.inverse() * sampled.rotation;
            pose[b].rotation = (pose[b].rotation * gw::lerp(Quat::identity(), delta, weight)).normalized();
            break;
        }
        case ClipChannel::Scale:
            break;
        }
    }
}

void overlayClip(const AnimationClip& clip, float time, float weight, std::span<BoneLocal> pose) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0) return;
    const float t = clipTime(clip, time, false);
    for (const ClipTrack& track : clip.tracks) {
        const auto b = static_cast<std::size_t>(track.bone);
        if (b >= pose.size()) continue;
        // Starts from the pose itself, so the blend moves only the channel this track writes.
        BoneLocal sampled = pose[b];
        sampleTrack(track, t, sampled);
        blendPoses(std::span<BoneLocal>(&pose[b], 1), std::span<const BoneLocal>(&sampled, 1), weight);
    }
}

void modelMatrices(const ModelAsset& model, std::span<const BoneLocal> pose, std::span<Mat4> out) {
    // Each bone reads its parent's finished matrix from out, so a parent must have the lower
    // index; Builder in ModelAsset.cpp sorts them that way.
    for (std::size_t b = 0; b < model.bones.size() && b < pose.size() && b < out.size(); ++b) {
        const Mat4 local = Mat4::trs(pose[b].position, pose[b].rotation, pose[b].scale);
        const int parent = model.bones[b].parent;
        out[b] = parent >= 0 ? out[std::size_t(parent)] * local : local;
    }
}

void skinningMatrices(const ModelAsset& model, std::span<const Mat4> boneToModel, std::span<Mat4> out) {
    for (std::size_t b = 0; b < model.bones.size() && b < boneToModel.size() && b < out.size(); ++b)
        out[b] = boneToModel[b] * model.bones[b].inverseBind;
}

} // namespace gw
