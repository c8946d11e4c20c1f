#pragma once
// The engine's clocks. Game time is scaled by the global time scale; real time is not.
#include <cstdint>

namespace gw {

struct Time {
    double time = 0;                 ///< game seconds since start
    float deltaTime = 0;             ///< game seconds this frame
    double unscaledTime = 0;         ///< real seconds of frames, each capped
    float unscaledDeltaTime = 0;     ///< [Limit: <= maxUnscaledDelta]
    float smoothDeltaTime = 0;       ///< game delta smoothed over recent frames
    double realtimeSinceStartup = 0; ///< real seconds, uncapped
    double timeSinceLevelLoad = 0;   ///< game seconds since the current scene started
    std::uint64_t frameCount = 0;
    float timeScale = 1;          ///< [Limit: >= 0]
    float fixedDeltaTime = 0.02f; ///< physics step, game seconds
    double fixedTime = 0;         ///< game time of the last physics step
    float maxUnscaledDelta = 0.1f;
};

} // namespace gw
