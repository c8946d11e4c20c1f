#include "platform/backend/headless/HeadlessRunner.h"

#include "platform/render/RenderSystem.h"

namespace gw {

std::uint64_t HeadlessRunner::run(Engine& engine, const HeadlessLimits& limits,
                                  const BeforeFrame& beforeFrame) {
    // Looked for until a scene has made it (made here, it would take another place in the frame order).
    RenderSystem* render = nullptr;
    bool recorded = true;
    std::uint64_t frames = 0;
    const double start = engine.time().realtimeSinceStartup;
    for (;;) {
        const double ran = engine.time().realtimeSinceStartup - start;
        if (limits.frames && frames >= *limits.frames) break;
        // Half a frame of slack so a limit that is a whole number of frames is met exactly.
        if (limits.seconds && ran + limits.frameSeconds * 0.5 > *limits.seconds) break;
        if (beforeFrame && !beforeFrame(engine.time().realtimeSinceStartup)) break;
        if (engine.app().quitRequested()) break;
        if (!render && (render = engine.findSystem<RenderSystem>())) {
            recorded = render->recordsWithoutBackend();
            render->setRecordWithoutBackend(false);
        }
        engine.step(limits.frameSeconds);
        ++frames;
        if (engine.app().quitRequested()) break;
    }
    if (render) render->setRecordWithoutBackend(recorded);
    return frames;
}

} // namespace gw
