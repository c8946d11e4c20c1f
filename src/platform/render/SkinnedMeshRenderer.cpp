/*
 * Loads a skinned model on demand, poses it at most once per frame and answers where its sockets
 * and bones are. skinning() drives the work: it gets the model, gathers cues from the animation
 * controller and the cue source, and has the animator fill the skinning and bone matrices. The
 * const methods share this cached state through mutable members.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace gw {

namespace {
// Longest step a pose takes at once, after frames in which nothing drew the character.
constexpr float kMaxPoseStep = 0.25f;
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(std::string modelPath, std::shared_ptr<const CharacterClipSet> clips)
    : modelPath_(std::move(modelPath)), animator_(std::move(clips)) {}

const ModelAsset* SkinnedMeshRenderer::model() const {
    if (!loaded_) {
        // Set before loading, so a model that failed to load stays null and is not tried again on
        // later calls.
        loaded_ = true;
        model_ = loadModel(assetPath(modelPath_));
    }
    return model_.get();
}

CharacterCues SkinnedMeshRenderer::cues() const {
    CharacterCues cues;
    // The search through the parents runs once, whatever it finds; a controller added afterwards
    // is not picked up.
    if (!controllerLooked_) {
        controllerLooked_ = true;
        if (auto* c = object().getComponentInParent<AnimationController>()) controller_ = *c;
    }
    if (const AnimationController* c = controller_.get(); c && c->graph()) {
        cues.state = c->currentStateName();
        const int state = c->graph()->findState(cues.state);
        if (state >= 0) {
            const auto& s = c->graph()->states()[std::size_t(state)];
            // Turns normalized time into seconds: at 0.5 through a state of length 2 and speed 2
            // this gives 0.5. The lower bound on speed avoids dividing by zero.
            cues.stateTime = c->normalizedTime() * s.length / std::max(s.speed, 1e-3f);
        }
    }
    // Runs last, so the source can override what the controller supplied.
    if (cueSource_) cueSource_(cues);
    return cues;
}

std::span<const Mat4> SkinnedMeshRenderer::skinning() const {
    const ModelAsset* m = model();
    if (!m) return {};
    const Time& time = engine().time();
    if (!evaluated_ || evaluatedFrame_ != time.frameCount) {
        // The first pose advances by 0. Later ones advance by the time since the last pose,
        // clamped: a gap of 3 s counts as 0.25 s, and a clock that went back counts as 0.
        const float dt =
            evaluated_ ? static_cast<float>(std::clamp(time.time - evaluatedTime_, 0.0, double(kMaxPoseStep)))
                       : 0;
        skinning_.resize(m->bones.size());
        boneToModel_.resize(m->bones.size());
        animator_.evaluate(*m, cues(), dt, skinning_, boneToModel_);
        evaluated_ = true;
        evaluatedFrame_ = time.frameCount;
        evaluatedTime_ = time.time;
    }
    return skinning_;
}

bool SkinnedMeshRenderer::socketWorld(std::string_view name, Mat4& out) const {
    const ModelAsset* m = model();
    Mat4 toWorld;
    // skinning() has to run before boneToModel_ is read below, because it brings those matrices up
    // to this frame.
    if (!m || skinning().empty() || !placeForDrawing(toWorld)) return false;
    // Sockets are tried before bones, so a socket wins when both share a name.
    if (const int s = m->findSocket(name); s >= 0) {
        const Socket& socket = m->sockets[std::size_t(s)];
        out = toWorld * boneToModel_[std::size_t(socket.bone)] * socket.local;
        return true;
    }
    if (const int b = m->findBone(name); b >= 0) {
        out = toWorld * boneToModel_[std::size_t(b)];
        return true;
    }
    return false;
}

bool SkinnedMeshRenderer::socketAtRest(std::string_view name, Mat4& out) const {
    const ModelAsset* m = model();
    if (!m) return false;
    if (const int s = m->findSocket(name); s >= 0) {
        const Socket& socket = m->sockets[std::size_t(s)];
        // inverseBind takes model space to bone space, so its inverse is the bone's place in the
        // bind pose; no pose is evaluated for this.
        out = m->bones[std::size_t(socket.bone)].inverseBind.inverse() * socket.local;
        return true;
    }
    if (const int b = m->findBone(name); b >= 0) {
        out = m->bones[std::size_t(b)].inverseBind.inverse();
        return true;
    }
    return false;
}

bool SkinnedMeshRenderer::shownLately() const {
    return evaluated_ && engine().time().time - evaluatedTime_ < 1.0;
}

PlayingClip SkinnedMeshRenderer::playing() const {
    // A pose of the last second is what the screen shows; otherwise the state's choice.
    return shownLately() ? animator_.playing() : CharacterAnimator::select(animator_.clips(), cues());
}

PlayingClip SkinnedMeshRenderer::gesture() const {
    return shownLately() ? animator_.gesturePlaying() : CharacterAnimator::gesture(cues());
}

} // namespace gw
