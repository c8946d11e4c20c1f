#include "platform/render/DebugLines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

void DebugLines::add(Vec3 from, Vec3 to, Color color, float seconds) {
    if (lines_.size() >= kMaxLines) {
        if (!warnedFull_)
            Log::warning("DebugLines: " + std::to_string(kMaxLines) +
                         " lines kept; further lines are dropped");
        warnedFull_ = true;
        return;
    }
    // NaN or negative durations show for this frame only.
    lines_.push_back({from, to, color, std::isfinite(seconds) && seconds > 0 ? seconds : 0});
}

void DebugLines::frameStart() {
    const float dt = Engine::current().time().unscaledDeltaTime;
    for (DebugLine& line : lines_)
        line.secondsLeft -= dt;
    // A line whose time ran out during this frame's advance is gone; one added with no time has
    // secondsLeft 0 and is gone on the next frame.
    std::erase_if(lines_, [](const DebugLine& line) { return line.secondsLeft < 0; });
    if (lines_.size() < kMaxLines) warnedFull_ = false;
}

DebugLines& debugLines() { return Engine::current().system<DebugLines>(); }

} // namespace gw
