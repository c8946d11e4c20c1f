#pragma once
// From the video settings to the renderer's quality: the preset levels with their own 3D resolution,
// and Auto, which finds the highest level whose frames hold 60 per second on this machine.
#include <vector>

#include "platform/render/RenderSystem.h"
#include "platform/render/VideoSettings.h"

namespace gw {

// The share of the window's width and height each level draws the 3D view at, unless the 3D resolution
// row names its own: Low 50% (the least the row offers: Low is for two cores), Medium 85%, High 100%.
float presetRenderScale(QualityLevel level);

// The quality the stored values ask for; `autoLevel` is the level Auto runs at now.
void applyVideoQuality(const VideoValues& video, QualityLevel autoLevel, QualitySettings& out);

// Auto's search: from its starting level, the frames played at a level are measured (the first ones
// after a change left out: programs compile and textures load); while their median misses the budget
// the level steps down, and the first level that holds is kept.
class AutoQuality {
  public:
    static constexpr int kSkipFrames = 30;
    static constexpr int kSampleFrames = 90;
    // 60 frames per second, with room for a display's vertical sync.
    static constexpr float kFrameBudgetMs = 17.5f;

    explicit AutoQuality(QualityLevel start) : level_(start) {}

    // One frame of play at level(), in milliseconds; true when the level changed with it.
    bool addFrame(float milliseconds);
    QualityLevel level() const { return level_; }
    bool settled() const { return settled_; }

  private:
    QualityLevel level_;
    int skipped_ = 0;
    std::vector<float> samples_;
    bool settled_ = false;
};

} // namespace gw
