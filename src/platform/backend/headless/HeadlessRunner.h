#pragma once
// The headless backend: no window, no sound device, a fixed real frame time, so runs are deterministic
// and far faster than real time.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/Engine.h"

namespace gw {

struct HeadlessLimits {
    float frameSeconds = 1.0f / 60.0f;   ///< real time per frame [Limit: > 0]
    std::optional<double> seconds;       ///< stop once this much real time has run
    std::optional<std::uint64_t> frames; ///< stop after this many frames
};

class HeadlessRunner {
  public:
    // Called before every frame with the real time reached so far; returning false stops the run.
    using BeforeFrame = std::function<bool(double realTime)>;

    // Runs frames until a limit, a quit request, or beforeFrame says stop. Returns the frames run.
    // Nothing draws them: for the run, a render system that exists records no draw lists (its
    // callbacks still run); the setting is restored when the run ends.
    static std::uint64_t run(Engine& engine, const HeadlessLimits& limits,
                             const BeforeFrame& beforeFrame = {});
};

} // namespace gw
