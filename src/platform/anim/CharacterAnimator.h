#pragma once
// Plays a model's clips for an animation controller: each controller state shows one clip, a change of
// clip cross-fades over the new clip's blend time, locomotion loops run at the rate the ground speed
// asks for (so feet do not slide), a hit lays its reaction over the upper or lower body for its length
// without changing the state, a gesture (a reload, a wave) plays over the bones it moves while the state's
// clip goes on with the rest, aiming bends the spine towards the target, and a death plays one of the
// death clips from the moment of death and stays on its last frame.
//
// Nothing here runs unless someone wants the pose: the window's renderer, for characters it draws.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/CharacterPose.h"

namespace gw {

struct CharacterClipBinding {
    std::string state; ///< the controller state
    std::string clip;  ///< the model's clip shown in it
    bool loop = true;
    float blendIn = 0.15f; ///< seconds of cross-fade into this clip [Limit: >= 0]
    float strideSpeed = 0; ///< > 0: metres per second the clip covers at rate 1 (its rate follows the speed)
    float delay = 0;       ///< the clip starts this many seconds into the state, holding its first frame
};

struct CharacterClipSet {
    std::vector<CharacterClipBinding> states;
    CharacterClipBinding otherwise{"", "idle"}; ///< for states without a binding
    std::vector<std::string> deathClips{"death_a", "death_b"};
    float deathBlend = 0.25f;
    std::string hitUpperClip = "hit_upper", hitLowerClip = "hit_lower";
    std::vector<std::string> aimBones{"spine", "chest"}; ///< share the aim pitch between them
    float gestureBlend = 0.2f; ///< seconds a gesture takes to come in and to go [Limit: >= 0]

    const CharacterClipBinding& bindingFor(std::string_view state) const;
};

// What the character is doing, gathered when the pose is wanted.
struct CharacterCues {
    std::string_view state; ///< the controller's current state
    float stateTime = 0;    ///< seconds in it
    float speed = 0;        ///< ground speed, metres per second
    bool dead = false;
    int deathVariant = 0; ///< which of the death clips
    float deadFor = 0;    ///< seconds since the death
    float hitAge = -1;    ///< seconds since the last hit; < 0: none
    bool hitUpper = true; ///< the last hit struck above the hips
    bool aiming = false;
    float aimPitch = 0;         ///< degrees to the target, positive below the eye
    std::string_view gesture{}; ///< a one-shot clip over the bones it moves (a reload, a wave); empty: none
    float gestureAge = 0;       ///< seconds since it began
    float gestureLength = 1;    ///< seconds it lasts: the whole clip is played over this time [Limit: > 0]
};

struct PlayingClip {
    std::string_view clip;
    float time = 0; ///< seconds since the clip started
};

class CharacterAnimator {
  public:
    explicit CharacterAnimator(std::shared_ptr<const CharacterClipSet> clips) : clips_(std::move(clips)) {}

    // The clip the cues call for and its time, as a controller state alone gives it (for inspectors,
    // without a model or a pose).
    static PlayingClip select(const CharacterClipSet& clips, const CharacterCues& cues);
    // The gesture the cues call for and its time; an empty clip when none plays (nor after a death).
    static PlayingClip gesture(const CharacterCues& cues);
    // Advances by `dt` game seconds and writes the skinning matrices (one per bone) and the bones'
    // model matrices (for sockets) of the new pose.
    void evaluate(const ModelAsset& model, const CharacterCues& cues, float dt, std::span<Mat4> skinning,
                  std::span<Mat4> boneToModel);
    PlayingClip playing() const { return {current_.name, current_.time}; }
    // The gesture of the last pose (an empty clip when none played).
    PlayingClip gesturePlaying() const { return {gesture_, gestureTime_}; }
    const CharacterClipSet& clips() const { return *clips_; }

  private:
    struct Layer {
        std::string name;
        const CharacterClipBinding* binding = nullptr;
        float time = 0;  ///< since the clip started
        float phase = 0; ///< where in the clip (locomotion loops advance it by their rate)
    };
    void advance(Layer& layer, const CharacterCues& cues, float dt, float selectedTime) const;
    static void sample(const ModelAsset& model, const Layer& layer, std::span<BoneLocal> pose);

    std::shared_ptr<const CharacterClipSet> clips_;
    CharacterClipBinding deathBinding_;
    Layer current_, previous_;
    float fade_ = 1, fadeLength_ = 0;
    // A change in the middle of a fade fades from the pose shown then, held (`shown_`), instead of from
    // the previous clip alone, which would jump.
    bool fadeFromShown_ = false;
    std::vector<BoneLocal> shown_;
    float aimPitch_ = 0;
    std::string gesture_;
    float gestureTime_ = 0;
    std::vector<BoneLocal> pose_, other_;
    std::vector<bool> aimBone_;
    const ModelAsset* model_ = nullptr;
};

} // namespace gw
