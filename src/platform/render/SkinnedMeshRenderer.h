#pragma once
// A character drawn from a skinned model in assets/: a renderer whose mesh is the model's, posed each
// drawn frame by a CharacterAnimator that follows the animation controller on this object or a parent,
// plus whatever the cue source adds (speed, death, hits, aim). The renderer's first material gives the
// colour of the plain figure (a capsule with a head) drawn when the model cannot be loaded.
//
// Lazy on purpose: the model is loaded, and a pose evaluated, only when the window's renderer draws the
// character (once a frame, whatever the number of passes). Headless runs do neither.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/CharacterAnimator.h"
#include "platform/core/Handle.h"
#include "platform/render/Renderer.h"

namespace gw {

class AnimationController;

class SkinnedMeshRenderer : public Renderer {
  public:
    // `modelPath` is relative to assets/ (e.g. "characters/soldier_guard.gltf").
    SkinnedMeshRenderer(std::string modelPath, std::shared_ptr<const CharacterClipSet> clips);
    const char* typeName() const override { return "SkinnedMeshRenderer"; }

    const std::string& modelPath() const { return modelPath_; }
    // Fills in what the controller cannot tell: speed, death, hits, aim. Called when cues are wanted.
    using CueSource = std::function<void(CharacterCues&)>;
    void setCueSource(CueSource source) { cueSource_ = std::move(source); }

    // The model, loaded at the first call; null when it cannot be (one error line names the file).
    const ModelAsset* model() const;
    // Whether anything has asked for the model yet (a window drawing it; headless runs never do).
    bool modelRequested() const { return loaded_; }
    // This frame's skinning matrices, one per bone, evaluated at the first call of the frame; empty
    // without a model.
    std::span<const Mat4> skinning() const;
    // Where a socket (or a bone) of the model is in the world in this frame's pose (evaluated now if it
    // was not yet), where the drawing puts the character; false without a model, without such a socket,
    // or while the character is not drawn.
    bool socketWorld(std::string_view name, Mat4& out) const override;
    // A socket (or bone) in the model's space in the bind pose; false as above.
    bool socketAtRest(std::string_view name, Mat4& out) const override;
    bool showsOwnModel() const override { return model() != nullptr; }
    // Whether a model that cannot be loaded is drawn as the plain figure (people) or not at all (a weapon
    // or arms, whose stand-ins are renderers of their own).
    bool plainFigureWhenMissing() const { return plainFigure_; }
    void setPlainFigureWhenMissing(bool shown) { plainFigure_ = shown; }
    // The clip shown and its time: the last evaluated pose's, or, when nothing draws the character, the
    // one its state calls for.
    PlayingClip playing() const;
    // The gesture over it (a reload, a wave), likewise; an empty clip when none plays.
    PlayingClip gesture() const;
    CharacterCues cues() const;

    // Radius of a sphere about the object's origin that holds any pose of a person.
    static constexpr float kBoundingRadius = 2.0f;

  private:
    bool shownLately() const;

    std::string modelPath_;
    CueSource cueSource_;
    bool plainFigure_ = true;
    mutable CharacterAnimator animator_;
    mutable std::shared_ptr<const ModelAsset> model_;
    mutable bool loaded_ = false;
    mutable std::vector<Mat4> skinning_, boneToModel_;
    mutable std::uint64_t evaluatedFrame_ = 0;
    mutable double evaluatedTime_ = 0;
    mutable bool evaluated_ = false;
    mutable Handle<AnimationController> controller_;
    mutable bool controllerLooked_ = false;
};

} // namespace gw
