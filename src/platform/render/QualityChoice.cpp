/*
 * Turns stored settings into a level and scale, and lowers Auto's level one step per missed
 * measurement. A measurement takes 120 calls of addFrame(): 30 skipped, then 90 sampled.
 */
#include "platform/render/QualityChoice.h"

#include <algorithm>

namespace gw {

float presetRenderScale(QualityLevel level) {
    switch (level) {
    case QualityLevel::Low:
        return 0.5f;
    case QualityLevel::Medium:
        return 0.85f;
    case QualityLevel::High:
        break;
    }
    return 1.0f;
}

void applyVideoQuality(const VideoValues& video, QualityLevel autoLevel, QualitySettings& out) {
    const int quality = video[VideoSetting::Quality];
    // 0 is Auto; 1, 2 and 3 become Low, Medium and High.
    out.level = quality == 0 ? autoLevel : static_cast<QualityLevel>(quality - 1);
    const int scale = video[VideoSetting::RenderScale];
    out.renderScale =
        scale < kMinRenderScale ? presetRenderScale(out.level) : static_cast<float>(scale) / 100.0f;
}

bool AutoQuality::addFrame(float milliseconds) {
    if (settled_) return false;
    if (skipped_ < kSkipFrames) {
        ++skipped_;
        return false;
    }
    samples_.push_back(milliseconds);
    if (static_cast<int>(samples_.size()) < kSampleFrames) return false;
    // Only index 45 need be in its sorted place, and a few slow frames cannot move the median far.
    std::nth_element(samples_.begin(), samples_.begin() + kSampleFrames / 2, samples_.end());
    const float median = samples_[kSampleFrames / 2];
    samples_.clear();
    skipped_ = 0;
    // Low settles even over budget, there being no level below.
    if (median <= kFrameBudgetMs || level_ == QualityLevel::Low) {
        settled_ = true;
        return false;
    }
    level_ = static_cast<QualityLevel>(static_cast<int>(level_) - 1);
    return true;
}

} // namespace gw
