/*
 * Turns gameplay cues into bone matrices, one evaluate call per wanted pose. select picks the base
 * clip and its time; evaluate keeps that clip and the one before it as two layers, samples and
 * cross-fades them, then lays gesture, hit reaction and aim bend on top, in that order, before the
 * matrices are built. Layers, fade progress and the smoothed aim persist between calls, so a pose
 * depends on the earlier calls and their dt.
 */
#include "platform/anim/CharacterAnimator.h"

#include <algorithm>

namespace gw {

namespace {

float smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Locomotion rates outside this range look wrong whatever the speed says.
constexpr float kMaxStrideRate = 2.5f;
// How fast the spine follows a change of aim (per second, as a fraction of what is left).
constexpr float kAimFollow = 10.0f;

} // namespace

const CharacterClipBinding& CharacterClipSet::bindingFor(std::string_view state) const {
    for (const CharacterClipBinding& b : states)
        if (b.state == state) return b;
    return otherwise;
}

PlayingClip CharacterAnimator::select(const CharacterClipSet& clips, const CharacterCues& cues) {
    if (cues.dead && !clips.deathClips.empty()) {
        const auto n = static_cast<int>(clips.deathClips.size());
        // Wraps any number into 0..n-1, negative ones too: with n = 3, -1 gives 2 and 7 gives 1.
        const int variant = ((cues.deathVariant % n) + n) % n;
        return {clips.deathClips[std::size_t(variant)], std::max(cues.deadFor, 0.0f)};
    }
    const CharacterClipBinding& b = clips.bindingFor(cues.state);
    // With a delay of 0.3, a state time of 0.1 gives 0 and 0.5 gives 0.2.
    return {b.clip, std::max(cues.stateTime - b.delay, 0.0f)};
}

PlayingClip CharacterAnimator::gesture(const CharacterCues& cues) {
    if (cues.dead || cues.gesture.empty() || cues.gestureAge < 0 || cues.gestureAge >= cues.gestureLength)
        return {};
    return {cues.gesture, cues.gestureAge};
}

void CharacterAnimator::advance(Layer& layer, const CharacterCues& cues, float dt, float selectedTime) const {
    if (!layer.binding) return;
    layer.time = selectedTime >= 0 ? selectedTime : layer.time + dt;
    // At speed 3 a clip with strideSpeed 1.5 runs at rate 2; at speed 6 the rate would be 4 and is
    // held at 2.5.
    if (layer.binding->strideSpeed > 0)
        layer.phase += dt * std::clamp(cues.speed / layer.binding->strideSpeed, 0.0f, kMaxStrideRate);
    else
        layer.phase = layer.time;
}

void CharacterAnimator::sample(const ModelAsset& model, const Layer& layer, std::span<BoneLocal> pose) {
    // sampleClip writes only animated bones, so the others need a value first; an unknown clip
    // leaves the rest pose.
    restPose(model, pose);
    if (!layer.binding) return;
    if (const AnimationClip* clip = model.findClip(layer.name))
        sampleClip(*clip, layer.phase, layer.binding->loop, pose);
}

void CharacterAnimator::evaluate(const ModelAsset& model, const CharacterCues& cues, float dt,
                                 std::span<Mat4> skinning, std::span<Mat4> boneToModel) {
    if (model_ != &model) {
        model_ = &model;
        pose_.assign(model.bones.size(), {});
        other_.assign(model.bones.size(), {});
        shown_.assign(model.bones.size(), {});
        fade_ = 1;
        fadeLength_ = 0;
        aimBone_.assign(model.bones.size(), false);
        for (const std::string& name : clips_->aimBones)
            if (const int b = model.findBone(name); b >= 0) aimBone_[std::size_t(b)] = true;
        current_ = previous_ = {};
        deathBinding_ = {"", "", false, clips_->deathBlend};
    }
    const PlayingClip want = select(*clips_, cues);
    if (want.clip != current_.name) {
        const CharacterClipBinding* binding = cues.dead ? &deathBinding_ : &clips_->bindingFor(cues.state);
        Layer next{std::string(want.clip), binding, want.time, want.time};
        // One stride loop into another keeps the feet where they were in the cycle.
        const AnimationClip* from = model.findClip(current_.name);
        const AnimationClip* to = model.findClip(next.name);
        // Phase 0.25 in a loop of length 1 becomes 0.2 in one of length 0.8, the same quarter of
        // the cycle.
        if (current_.binding && current_.binding->strideSpeed > 0 && binding->strideSpeed > 0 && from && to &&
            from->length > 0)
            next.phase = current_.phase / from->length * to->length;
        else if (binding->strideSpeed > 0)
            next.phase = 0;
        // Must be read before the two fade values are overwritten below.
        fadeFromShown_ = fade_ < fadeLength_;
        fadeLength_ = current_.binding ? binding->blendIn : 0;
        fade_ = 0;
        previous_ = std::move(current_);
        current_ = std::move(next);
    } else {
        fade_ += dt;
    }
    advance(current_, cues, dt, want.time);
    advance(previous_, cues, dt, -1);

    sample(model, current_, pose_);
    if (fade_ < fadeLength_) {
        if (fadeFromShown_)
            other_ = shown_;
        else
            sample(model, previous_, other_);
        // The blend moves its first argument, so the result lands in other_ and is swapped back
        // into pose_.
        blendPoses(other_, pose_, smoothstep(fade_ / fadeLength_));
        pose_.swap(other_);
    }
    // Taken before gesture, hit and aim are added, so a later fade does not start from a pose that
    // already contains them.
    shown_ = pose_;
    const PlayingClip gesture = CharacterAnimator::gesture(cues);
    gesture_ = gesture.clip;
    gestureTime_ = gesture.time;
    if (const AnimationClip* clip = gesture.clip.empty() ? nullptr : model.findClip(gesture.clip)) {
        // In and out over the blend time, the clip stretched over the gesture's length.
        const float blend = std::min(clips_->gestureBlend, cues.gestureLength * 0.5f);
        // A gesture of 0.3 s with a 0.2 s blend uses 0.15 s each way; at 0.075 s the weight is
        // 0.5. A zero blend skips the division.
        const float weight = blend > 0 ? smoothstep(gesture.time / blend) *
                                             smoothstep((cues.gestureLength - gesture.time) / blend)
                                       : 1;
        overlayClip(*clip, gesture.time / cues.gestureLength * clip->length, weight, pose_);
    }
    // addClip holds the last frame, so without the length test a finished reaction would stay on
    // the body.
    if (!cues.dead && cues.hitAge >= 0)
        if (const AnimationClip* hit =
                model.findClip(cues.hitUpper ? clips_->hitUpperClip : clips_->hitLowerClip);
            hit && cues.hitAge <= hit->length)
            addClip(model, *hit, cues.hitAge, 1, pose_);
    const float aim = cues.aiming && !cues.dead ? cues.aimPitch : 0;
    // Closes a share of the gap per step, 1/6 at dt = 1/60; the cap prevents overshoot once dt
    // passes 0.1.
    aimPitch_ += (aim - aimPitch_) * std::min(1.0f, dt * kAimFollow);
    const auto bent = static_cast<float>(std::count(aimBone_.begin(), aimBone_.end(), true));
    if (bent > 0 && aimPitch_ != 0)
        for (std::size_t b = 0; b < pose_.size(); ++b)
            if (aimBone_[b])
                pose_[b].rotation = (pose_[b].rotation * Quat::euler(aimPitch_ / bent, 0, 0)).normalized();
    modelMatrices(model, pose_, boneToModel);
    skinningMatrices(model, boneToModel, skinning);
}

} // namespace gw
