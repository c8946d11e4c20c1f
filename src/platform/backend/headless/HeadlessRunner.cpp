/*
 * Steps the engine at a fixed frame time until a limit, the callback or a quit request ends the
 * loop, switching off draw recording meanwhile.
 */
#include "platform/backend/headless/HeadlessRunner.h"

#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

namespace gw {

std::uint64_t HeadlessRunner::run(Engine& engine, const RunLimits& limits, const BeforeFrame& beforeFrame,
                                  float frameSeconds) {
    if (limits.wantsScreenshot())
        Log::warning("headless: nothing is drawn, so no screenshot is saved to " + limits.screenshotFile);
    // Looked for until a scene has made it (made here, it would take another place in the frame order).
    RenderSystem* render = nullptr;
    bool recorded = true;
    std::uint64_t frames = 0;
    const double start = engine.time().realtimeSinceStartup;
    for (;;) {
        if (limits.reached(frames, engine.time().realtimeSinceStartup - start, frameSeconds)) break;
        if (beforeFrame && !beforeFrame(engine.time().realtimeSinceStartup)) break;
        // Checked after beforeFrame, so a quit requested there prevents another step.
        if (engine.app().quitRequested()) break;
        // The old setting is read before it is overwritten, once, when the system is first found.
        if (!render && (render = engine.findSystem<RenderSystem>())) {
            recorded = render->recordsWithoutBackend();
            render->setRecordWithoutBackend(false);
        }
        engine.step(frameSeconds);
        ++frames;
        // A quit during the step ends the run before beforeFrame is called again.
        if (engine.app().quitRequested()) break;
    }
    if (render) render->setRecordWithoutBackend(recorded);
    return frames;
}

} // namespace gw
