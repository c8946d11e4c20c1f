// The window backend's side of the window mode: what the module (or a test linking it) hands the game.
#include "WindowBackend.h"
#include "platform/backend/sdl_gl/GameWindow.h"

namespace gw::app {
namespace {

std::string sizeProblem(int width, int height) {
    return gl::sizeProblem(width, height, gl::GameWindow::screens());
}

bool run(Engine& engine, Console& console, const WindowRequest& request, const RunLimits& limits,
         const BeforeFrame& beforeFrame) {
    gl::WindowSettings settings;
    settings.remembered = true;
    settings.fullscreen = request.fullscreen;
    if (request.width && request.height) {
        settings.width = *request.width;
        settings.height = *request.height;
        settings.sizeGiven = true;
    }
    gl::GameWindow window(engine);
    if (!window.open(settings)) return false;
    window.attachConsole(console);
    window.run(limits, beforeFrame);
    return true;
}

constexpr WindowBackend kBackend{sizeProblem, run};

} // namespace
} // namespace gw::app

extern "C" const gw::app::WindowBackend* gw_window_backend() { return &gw::app::kBackend; }
