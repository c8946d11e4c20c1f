#pragma once
// The window build: an SDL2 window (resizable, high-DPI aware, F11 for full screen) with an OpenGL 3.3
// core context, the renderer of the draw list, the UI overlay, the input router and the sound device,
// run in real time. Under no display, SDL's offscreen driver (EGL) serves.
//
// Sizes: the layout follows the size of the surface OpenGL really draws into (GlSurface.h), never only
// SDL's idea of it. Full screen asks the window manager first; where none grants it within half a
// second, a borderless window covers the screen instead.
//
// Keys of its own: backquote opens the console, F3 shows the frame counter, F11 toggles full screen.
// Console commands it adds: `screenshot FILE`, `debuglines on|off`.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sdl_gl/GlSurface.h"
#include "platform/backend/sdl_gl/WindowPlace.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/RunLimits.h"
#include "platform/math/Vector.h"
#include "platform/render/QualityChoice.h"

namespace gw {
class Console;
class Engine;
class PlayerInput;
} // namespace gw

struct SDL_Window;

namespace gw::gl {

class AudioDevice;
class GlRenderer;
class InputRouter;
class UiOverlay;
class GlSprites;

// The UI font, a system file (fonts-dejavu-core on Debian), chosen when the game is configured.
inline constexpr const char* kUiFontFile = GW_UI_FONT;

struct WindowSettings {
    int width = 1280; ///< window points [Limit: >= 1]; the default size of a remembered window
    int height = 720;
    std::string title = "Gatewatch";
    bool hidden = false; ///< tests and tools draw without showing the window
    bool vsync = true;
    bool fullscreen = false;
    // The game's own window: its size and position come from the settings store where they fit a
    // screen (else it opens centred at width x height, with a warning) and go back to it as it closes;
    // full screen and vertical sync follow the store's video settings (VideoSettings.h) while it runs.
    // `fullscreen` and `sizeGiven` (width x height from the command line) are then written to the store.
    bool remembered = false;
    bool sizeGiven = false;
    bool sound = true;
    // Frames per second at most (a display's vertical sync may pace them lower); 0: as fast as it goes.
    int frameCap = 240;
    // Waits for each frame's drawing to end before its swap, so frame times count the GPU's work
    // (software OpenGL otherwise draws behind the caller's back). For measuring.
    bool finishFrames = false;
    std::string uiFont = kUiFontFile; ///< TrueType; the built-in font when it cannot be loaded
};

class GameWindow {
  public:
    explicit GameWindow(Engine& engine);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the window and everything on it. False with an error line when no window or context opens.
    bool open(const WindowSettings& settings = {});
    // The usable area of every screen; none under the offscreen driver, which has no real screen.
    // Starts SDL's video for the question when the window is not open.
    static std::vector<ScreenRect> screens();
    bool isOpen() const { return window_ != nullptr; }

    // The console typed in the window (backquote) runs `console`'s commands; its answers and the log go
    // to the window's scrollback as well as to stdout and stderr. Adds this window's own commands.
    void attachConsole(Console& console);

    // One frame of `realSeconds`: events, the engine's frame, the draw, the swap. False once the window
    // was closed or the game asked to quit.
    bool frame(float realSeconds);
    // Frames in real time until a limit, a quit, a close, or beforeFrame says stop (the backend contract
    // of RunLimits.h). Returns the frames run.
    std::uint64_t run(const RunLimits& limits, const BeforeFrame& beforeFrame = {});

    // The last drawn frame (before its swap), bottom row first, RGBA.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // Saves the next frame drawn as a PNG (the console's `screenshot`); the log says when it is written.
    void requestScreenshot(std::string path) { pendingShot_ = std::move(path); }
    bool saveScreenshot(const std::string& path);

    void setDebugLinesShown(bool on) { debugLinesShown_ = on; }
    // Full screen on or off (F11 and the video panel come here; a remembered window also stores it).
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // Window points the layout uses: the real surface's size over the display's pixels per point.
    Vec2 windowSize() const { return windowSize_; }
    const GlRenderer& renderer() const { return *renderer_; }
    GlRenderer& renderer() { return *renderer_; }
    // Milliseconds each frame took, from its events to its swap: a ring of the last 1024, frame n of
    // framesTimed() at n % 1024.
    const std::vector<float>& frameTimes() const { return frameTimes_; }
    std::uint64_t framesTimed() const { return framesTimed_; }

  private:
    void close();
    void pollEvents();
    void updateSizes();
    void applyStoredVideo();
    void measureAutoQuality(float milliseconds);
    void applySwapInterval(bool vsync);
    void checkFullscreenGranted();
    void rememberPlace();
    void updateMouseLook();
    bool playerPresent();

    Engine& engine_;
    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; ///< SDL_GLContext
    bool ownsVideo_ = false;
    // Both need the context when they end, so they end before it.
    std::unique_ptr<GlSprites> sprites_; // before the renderer and the overlay, which draw with it
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiOverlay> overlay_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<AudioDevice> audio_;
    Console* console_ = nullptr;
    std::shared_ptr<GameWindow*> self_; ///< read by the console commands, cleared when the window closes
    Log::Sink previousSink_;
    bool sinkInstalled_ = false;
    bool closed_ = false;
    bool focused_ = true;
    bool fullscreen_ = false;
    bool covering_ = false;         ///< full screen as a borderless window over the screen
    double fullscreenCheckAt_ = -1; ///< real time to see whether the request was granted; < 0: none
    double placeSettlesAt_ = 0;     ///< until then the window is still changing: its place is not taken
    ScreenRect windowedPlace_;      ///< the window's place while it is not full screen
    std::uint64_t videoRevision_ = ~std::uint64_t{0};
    // While the quality is Auto: its search over this machine's frames.
    std::optional<AutoQuality> autoQuality_;
    bool vsync_ = true;
    SurfaceApi surfaceApi_ = SurfaceApi::Unknown;
    bool askSurface_ = true;    ///< a window event came: the surface's size may have changed
    double nextSurfaceAsk_ = 0; ///< real time
    int surfaceWidth_ = 1280, surfaceHeight_ = 720;
    bool debugLinesShown_ = false;
    bool mouseLook_ = false;
    Handle<PlayerInput> player_;
    double nextPlayerSearch_ = 0;
    Vec2 windowSize_{1280, 720};
    int drawableWidth_ = 1280, drawableHeight_ = 720;
    float lastFrameSeconds_ = 0;
    std::string pendingShot_;
    std::vector<std::uint8_t> pixels_;
    std::vector<float> frameTimes_;
    std::uint64_t framesTimed_ = 0;
};

} // namespace gw::gl
