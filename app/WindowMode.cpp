// The window mode of GameApp: the SDL2/OpenGL backend, chosen here and nowhere else.
#include "GameApp.h"

#include "platform/core/Log.h"

#if GW_HAS_WINDOW
#include "platform/backend/sdl_gl/GameWindow.h"
#endif

namespace gw::app {

std::string windowOptionProblem(const LaunchOptions& options) {
#if GW_HAS_WINDOW
    if (!options.windowWidth || options.headless) return {};
    const std::string problem =
        gl::sizeProblem(*options.windowWidth, *options.windowHeight, gl::GameWindow::screens());
    return problem.empty() ? problem : "--window " + problem;
#else
    (void)options;
    return {};
#endif
}

int GameApp::runWindow(const ConsoleScript& script) {
#if GW_HAS_WINDOW
    gl::WindowSettings settings;
    settings.remembered = true;
    settings.fullscreen = options_.fullscreen;
    if (options_.windowWidth) {
        settings.width = *options_.windowWidth;
        settings.height = *options_.windowHeight;
        settings.sizeGiven = true;
    }
    gl::GameWindow window(*engine_);
    if (!window.open(settings)) return 1;
    window.attachConsole(console_);
    std::size_t next = 0;
    window.run(runLimits(script), [&](double now) { return executeDue(script, next, now); });
    engine_->quitApplication();
    return 0;
#else
    Log::warning("this build has no window (configured with GW_BUILD_WINDOW=OFF): running headless");
    return runHeadless(script);
#endif
}

} // namespace gw::app
