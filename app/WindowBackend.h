#pragma once
// The window mode's way in. The SDL2/OpenGL backend and the ~45 libraries it needs (X11, Wayland, sound
// servers, GL loaders) live in a module of their own that the game loads only when it opens a window, so
// a headless run never maps or relocates them. The tests and the benchmarks link the same backend into
// themselves instead (app/window/Linked.cpp); the game finds the module beside itself or where it is
// installed (app/window/Loaded.cpp).
#include <optional>
#include <string>

#include "platform/core/RunLimits.h"

namespace gw {
class Console;
class Engine;
} // namespace gw

namespace gw::app {

struct WindowRequest {
    bool fullscreen = false;
    std::optional<int> width, height; // both given (--window WxH) or neither
};

struct WindowBackend {
    // Empty when width x height fits on a screen (or there is no real screen to ask); else why not.
    std::string (*sizeProblem)(int width, int height);
    // Opens the game's window on `engine` with the console attached and runs it to the limits; false
    // when the window could not open (an error line said why).
    bool (*run)(Engine& engine, Console& console, const WindowRequest& request, const RunLimits& limits,
                const BeforeFrame& beforeFrame);
};

// The backend, loaded at the first call; null with `error` when it cannot be had.
const WindowBackend* windowBackend(std::string& error);

} // namespace gw::app

// The module's one entry point.
extern "C" const gw::app::WindowBackend* gw_window_backend();
