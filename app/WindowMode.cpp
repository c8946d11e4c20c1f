// The window mode of GameApp: the SDL2/OpenGL backend, chosen here and nowhere else (WindowBackend.h).
#include "GameApp.h"
#include "WindowBackend.h"

#include "platform/core/Log.h"

namespace gw::app {

std::string windowOptionProblem(const LaunchOptions& options) {
#if GW_HAS_WINDOW
    // Without a requested size, or in a headless run, the answer comes before the backend is
    // loaded.
    if (!options.windowWidth || options.headless) return {};
    std::string error;
    const WindowBackend* backend = windowBackend(error);
    if (!backend) return error;
    const std::string problem = backend->sizeProblem(*options.windowWidth, *options.windowHeight);
    // An empty result means the size fits and must stay empty, since callers take any text as a
    // problem.
    return problem.empty() ? problem : "--window " + problem;
#else
    (void)options;
    return {};
#endif
}

int GameApp::runWindow(const ConsoleScript& script) {
#if GW_HAS_WINDOW
    std::string error;
    const WindowBackend* backend = windowBackend(error);
    if (!backend) {
        Log::error(error);
        return 1;
    }
    WindowRequest request;
    request.fullscreen = options_.fullscreen;
    request.width = options_.windowWidth;
    request.height = options_.windowHeight;
    // The position in the script has to outlive each call, so it lives here and the callback
    // passes it by reference to executeDue before each frame.
    std::size_t next = 0;
    if (!backend->run(*engine_, console_, request, runLimits(script),
                      [&](double now) { return executeDue(script, next, now); }))
        return 1;
    // Reached only once the window's loop has returned; a window that did not open has already
    // left with exit code 1.
    engine_->quitApplication();
    return 0;
#else
    Log::warning("this build has no window (configured with GW_BUILD_WINDOW=OFF): running headless");
    return runHeadless(script);
#endif
}

} // namespace gw::app
