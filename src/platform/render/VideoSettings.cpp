/*
 * Moves video settings between the store and an array, clamping to the key table's ranges both
 * ways; stepping only computes a value and stores nothing.
 */
#include "platform/render/VideoSettings.h"

#include "platform/store/SettingsStore.h"

namespace gw {

VideoValues readVideo(const SettingsStore& store) {
    VideoValues v;
    for (const VideoKey& k : kVideoKeys)
        v.values[static_cast<int>(k.setting)] = store.getIntInRange(k.key, k.defaultValue, k.min, k.max);
    return v;
}

void writeVideo(SettingsStore& store, VideoSetting setting, std::int32_t value) {
    const VideoKey& k = videoKey(setting);
    store.setInt(k.key, value < k.min ? k.min : value > k.max ? k.max : value);
}

std::int32_t steppedVideo(VideoSetting setting, std::int32_t now, int direction) {
    const VideoKey& k = videoKey(setting);
    // Relies on now being 0 or 1, which readVideo's clamping ensures.
    if (k.min == 0 && k.max == 1) return 1 - now;
    // Jumps over 1..49: plus from 0 gives 50, not 10; minus from 50 gives 0, not 40.
    if (setting == VideoSetting::RenderScale) {
        if (now < kMinRenderScale) return direction > 0 ? kMinRenderScale : 0;
        if (now == kMinRenderScale && direction < 0) return 0;
    }
    const std::int32_t next = now + direction * k.step;
    // Stops at the ends without wrapping: Quality 3 plus 1 stays 3.
    return next < k.min ? k.min : next > k.max ? k.max : next;
}

} // namespace gw
