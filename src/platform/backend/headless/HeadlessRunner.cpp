#include "platform/backend/headless/HeadlessRunner.h"

namespace gw {

std::uint64_t HeadlessRunner::run(Engine& engine, const HeadlessLimits& limits,
                                  const BeforeFrame& beforeFrame) {
    std::uint64_t frames = 0;
    const double start = engine.time().realtimeSinceStartup;
    for (;;) {
        const double ran = engine.time().realtimeSinceStartup - start;
        if (limits.frames && frames >= *limits.frames) break;
        // Half a frame of slack so a limit that is a whole number of frames is met exactly.
        if (limits.seconds && ran + limits.frameSeconds * 0.5 > *limits.seconds) break;
        if (beforeFrame && !beforeFrame(engine.time().realtimeSinceStartup)) break;
        if (engine.app().quitRequested()) break;
        engine.step(limits.frameSeconds);
        ++frames;
        if (engine.app().quitRequested()) break;
    }
    return frames;
}

} // namespace gw
