#pragma once
// The headless backend: no window, no sound device, a fixed real frame time, so runs are deterministic
// and far faster than real time. Its run keeps the backend contract of RunLimits.h.
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/RunLimits.h"

namespace gw {

class HeadlessRunner {
  public:
    // Runs frames of `frameSeconds` [Limit: > 0] until a limit, a quit request, or beforeFrame says stop.
    // Returns the frames run. Nothing draws them: for the run, a render system that exists records no
    // draw lists (its callbacks still run); the setting is restored when the run ends.
    static std::uint64_t run(Engine& engine, const RunLimits& limits, const BeforeFrame& beforeFrame = {},
                             float frameSeconds = 1.0f / 60.0f);
};

} // namespace gw
