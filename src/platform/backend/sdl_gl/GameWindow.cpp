/*
 * Runs the game in an SDL window with an OpenGL 3.3 core context. open() builds the window,
 * context, drawing objects, input and sound in dependency order, and close() takes them down
 * again, also after an open() that failed halfway. run() calls frame() in real time, and each
 * frame passes from events through stored settings, sizes and mouse look to the engine's step, the
 * overlay, an optional screenshot and the swap. Sizes, full screen and the remembered place depend
 * on one another through a short settling time, during which the window's place is not recorded.
 */
#include "platform/backend/sdl_gl/GameWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <SDL.h>
#include <stb_image.h>

#include "platform/audio/AudioSystem.h"
#include "platform/backend/sdl_gl/AudioDevice.h"
#include "platform/backend/sdl_gl/GlRenderer.h"
#include "platform/backend/sdl_gl/GlSprites.h"
#include "platform/backend/sdl_gl/InputRouter.h"
#include "platform/backend/sdl_gl/Screenshot.h"
#include "platform/backend/sdl_gl/UiOverlay.h"
#include "platform/core/Console.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/render/DebugLabels.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Effects.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/VideoSettings.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace gw::gl {

namespace {
// The constructor reserves this many entries, so adding frame times never reallocates. Once the
// ring is full, frame 1024 overwrites slot 0, frame 1025 slot 1, and so on.
constexpr std::size_t kFrameTimeRing = 1024;

// The same icon the desktop entry shows, for the title bar and the task switcher.
void setWindowIcon(SDL_Window* window) {
    const std::string path = assetPath("icons/gatewatch-64.png").string();
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, which the row length of width * 4
    // and the RGBA32 format below rely on.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Log::warning("window: no icon (" + path + ": " + stbi_failure_reason() + ")");
        return;
    }
    // The surface borrows the pixel buffer instead of copying it, so the buffer is freed only
    // after the surface.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                                               SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(pixels);
}
// Real seconds a window manager gets to answer a full-screen or size change.
constexpr double kPlaceSettleSeconds = 0.5;
} // namespace

// The engine is held by reference and used again in close(), so it must outlive the window. The
// sound device is made here and not in open(), because close() uses it without a null check, even
// for a window that never opened.
GameWindow::GameWindow(Engine& engine) : engine_(engine), audio_(std::make_unique<AudioDevice>()) {
    frameTimes_.reserve(kFrameTimeRing);
}

GameWindow::~GameWindow() { close(); }

// Closes any earlier window first, so it can be called again. Once SDL's video has started, every
// failure goes through close(), which releases whatever had been made by then.
bool GameWindow::open(const WindowSettings& settings) {
    close();
    settings_ = settings;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::error(std::string("window: SDL video does not start (") + SDL_GetError() +
                   "); with no display, set SDL_VIDEODRIVER=offscreen");
        return false;
    }
    // Set as soon as video has started, so that close() gives it back even when a later step
    // fails. Missing controller support only costs a warning.
    ownsVideo_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("window: no game controller support (") + SDL_GetError() + ")");
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    ScreenRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, settings.width),
                     std::max(1, settings.height)};
    bool fullscreen = settings.fullscreen;
    vsync_ = settings.vsync;
    if (settings.remembered) {
        // The command line's choice is written before the settings are read back, so the read
        // below already includes it. A given size without full screen stores 0, so such a run
        // opens windowed even if the last one ended in full screen.
        SettingsStore& store = engine_.system<SettingsSystem>().store();
        if (settings.fullscreen || settings.sizeGiven)
            writeVideo(store, VideoSetting::FullScreen, settings.fullscreen ? 1 : 0);
        const VideoValues video = readVideo(store);
        videoRevision_ = store.revision();
        fullscreen = video.on(VideoSetting::FullScreen);
        vsync_ = video.on(VideoSetting::VerticalSync);
        if (!settings.sizeGiven) {
            // Width and height count only as a pair, and so do x and y. If one of a pair is
            // missing from the store, both keep the defaults of RememberedPlace.
            RememberedPlace remembered;
            if (store.has(kWindowWidthKey) && store.has(kWindowHeightKey)) {
                remembered.width = store.getInt(kWindowWidthKey);
                remembered.height = store.getInt(kWindowHeightKey);
            }
            if (store.has(kWindowXKey) && store.has(kWindowYKey)) {
                remembered.x = store.getInt(kWindowXKey);
                remembered.y = store.getInt(kWindowYKey);
            }
            const WindowPlace chosen = chooseWindowPlace(remembered, place.width, place.height, screens());
            if (!chosen.problem.empty())
                Log::warning("window: " + chosen.problem + "; opening centred at " +
                             std::to_string(chosen.width) + "x" + std::to_string(chosen.height));
            place.width = chosen.width;
            place.height = chosen.height;
            // Only x is tested, so chooseWindowPlace() must give both coordinates or neither.
            // Without them the centred position set above stays.
            if (chosen.x) {
                place.x = *chosen.x;
                place.y = *chosen.y;
            }
        }
    }
    window_ = SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (window_) {
        setWindowIcon(window_);
        context_ = SDL_GL_CreateContext(window_);
    }
    if (!window_ || !context_) {
        Log::error(std::string("window: no OpenGL 3.3 core window (") + SDL_GetError() + ")");
        close();
        return false;
    }
    // The steps from here on, from the surface query to the renderer's set-up, work on the current
    // context.
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    surfaceApi_ = currentSurfaceApi();
    applySwapInterval(vsync_);
    // The version comes as ten times the major number plus the minor: 3.3 is 33, and 21 is logged
    // as 2.1.
    if (epoxy_gl_version() < 33) {
        Log::error("window: OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                   std::to_string(epoxy_gl_version() % 10) + " is older than the 3.3 the renderer needs");
        close();
        return false;
    }
    // The renderer and the overlay get raw pointers to the sprites, so the sprites are made first
    // and destroyed last.
    sprites_ = std::make_unique<GlSprites>();
    renderer_ = std::make_unique<GlRenderer>();
    overlay_ = std::make_unique<UiOverlay>();
    overlay_->setSprites(sprites_.get());
    if (!renderer_->init() ||
        !overlay_->init(window_, static_cast<SDL_GLContext>(context_), settings.uiFont)) {
        close();
        return false;
    }
    input_ = std::make_unique<InputRouter>(engine_);
    // The render system keeps using this raw pointer until close() sets it to null, which must
    // happen before the renderer is destroyed.
    engine_.system<RenderSystem>().setBackend(renderer_.get());
    EffectsSystem& effects = engine_.system<EffectsSystem>();
    effects.setShown(true);
    renderer_->setEffects(&effects, sprites_.get());
    engine_.system<UiSystem>();
    engine_.system<DebugLines>();
    // The result is ignored on purpose: a window without sound is still a working window, and the
    // log line below tells which it is.
    if (settings.sound) audio_->open(engine_.system<AudioSystem>());
    self_ = std::make_shared<GameWindow*>(this);
    // Clears what an earlier opening left. With full screen off and no settling time pending, the
    // updateSizes() call below can record the windowed place, which gives a later
    // setFullscreen(false) a place to return to even when the game starts in full screen.
    fullscreen_ = false;
    covering_ = false;
    fullscreenCheckAt_ = -1;
    placeSettlesAt_ = 0;
    askSurface_ = true;
    updateSizes();
    if (fullscreen) setFullscreen(true);
    Log::info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
              ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", video driver " +
              SDL_GetCurrentVideoDriver() +
              (audio_->isOpen() ? ", sound driver " + audio_->driver() : ", no sound"));
    return true;
}

// The order matters: the place is saved while the window exists, callbacks into the overlay are
// removed before the overlay goes, and OpenGL objects go before their context. Members may still
// be null here, so the steps that need one test it first.
void GameWindow::close() {
    rememberPlace();
    // The console keeps its commands after the window closes. Nulling the shared pointer's target
    // makes them answer with an error instead of reaching a dead window.
    if (self_) *self_ = nullptr;
    self_.reset();
    // The console's output function and the log sink both hold a raw pointer to the overlay, so
    // both are detached before it is destroyed.
    if (console_) console_->setOutput({});
    console_ = nullptr;
    if (sinkInstalled_) Log::setSink(previousSink_);
    sinkInstalled_ = false;
    audio_->close();
    if (RenderSystem* rs = engine_.findSystem<RenderSystem>(); rs && renderer_) rs->setBackend(nullptr);
    if (EffectsSystem* fx = engine_.findSystem<EffectsSystem>(); fx && renderer_) fx->setShown(false);
    input_.reset();
    if (window_ && mouseLook_) SDL_SetRelativeMouseMode(SDL_FALSE);
    mouseLook_ = false;
    // Deleting OpenGL objects acts on the current context, so this one is made current before the
    // overlay, renderer and sprites release theirs.
    if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    overlay_.reset();
    renderer_.reset();
    sprites_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL counts the starts of each subsystem, so video is given back only when this window
    // started it.
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    ownsVideo_ = false;
}

// Does nothing unless the window is open. The console must outlive the open window: close() calls
// it again, and the overlay holds a reference to it for typed lines.
void GameWindow::attachConsole(Console& console) {
    if (!isOpen()) return;
    console_ = &console;
    UiOverlay* overlay = overlay_.get();
    console.setOutput([overlay](std::string_view out) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        overlay->addConsoleLine(out);
    });
    // The sink reads previousSink_ when a message arrives, because the member is filled only once
    // setSink() returns. Each message goes to the earlier sink, or to stderr if there was none,
    // and then to the scrollback.
    previousSink_ = Log::setSink([this, overlay](LogLevel level, std::string_view text) {
        if (previousSink_)
            previousSink_(level, text);
        else
            Log::writeToStderr(level, text);
        const char* prefix = level == LogLevel::Error     ? "error: "
                             : level == LogLevel::Warning ? "warning: "
                                                          : "";
        overlay->addConsoleLine(std::string(prefix) + std::string(text));
    });
    sinkInstalled_ = true;
    overlay->setConsole([&console](std::string_view line) { console.execute(line); });

    // The commands hold a copy of this shared pointer and not `this`, so they can tell when the
    // window is gone. A reopened window makes a new one, so attachConsole() has to be called again
    // after open().
    std::shared_ptr<GameWindow*> self = self_;
    console.add("screenshot", "screenshot FILE   (the next frame as a PNG)",
                [self](const Console::Args& args, std::string&, std::string& error) {
                    // The comma expression sets the error text and then returns false, which marks
                    // the command as failed.
                    if (!*self) return error = "the window is closed", false;
                    if (args.size() != 1 || args[0].empty()) return error = "needs one file name", false;
                    (*self)->requestScreenshot(args[0]);
                    return true;
                });
    console.add("debuglines", "debuglines on|off   (draw the debug lines over the view)",
                [self](const Console::Args& args, std::string&, std::string& error) {
                    if (!*self) return error = "the window is closed", false;
                    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
                        return error = "needs on or off", false;
                    (*self)->setDebugLinesShown(args[0] == "on");
                    return true;
                });
}

std::vector<ScreenRect> GameWindow::screens() {
    // True when video was not running, so this call has to start it and stop it again. A window
    // that is already open keeps its video.
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    std::vector<ScreenRect> out;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The offscreen driver's display is left out on purpose: setFullscreen() takes an empty list
    // to mean that there is no screen to cover.
    if (driver && std::strcmp(driver, "offscreen") != 0)
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
        }
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return out;
}

void GameWindow::updateSizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // Pixels per point from SDL (high-DPI screens), applied to the surface's real size.
    const float pixelsPerPoint = w > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    // The question costs a round trip to the X server (~30 us each way): asked after a window event,
    // while a change settles, and twice a second besides, for changes SDL has no event for.
    const double now = engine_.time().realtimeSinceStartup;
    // setFullscreen() puts placeSettlesAt_ half a second ahead and this test adds another half.
    // After F11 at 10.0 s the surface is asked every frame until 11.0 s, then every half second or
    // after a window event.
    if (askSurface_ || now < placeSettlesAt_ + kPlaceSettleSeconds || now >= nextSurfaceAsk_) {
        askSurface_ = false;
        nextSurfaceAsk_ = now + kPlaceSettleSeconds;
        // Starts from SDL's size, which stands if currentSurfaceSize() leaves the two numbers
        // alone.
        surfaceWidth_ = dw;
        surfaceHeight_ = dh;
        currentSurfaceSize(surfaceApi_, surfaceWidth_, surfaceHeight_);
    }
    dw = surfaceWidth_;
    dh = surfaceHeight_;
    // At least 1, because frame() later divides by the window size computed from these.
    drawableWidth_ = std::max(1, dw);
    drawableHeight_ = std::max(1, dh);
    // With a 1280-point window and a 2560-pixel drawable there are 2 pixels per point, so a real
    // surface of 2560x1440 gives a layout of 1280x720. If the real surface is only 1920 wide, the
    // layout is 960 wide.
    windowSize_ = {static_cast<float>(drawableWidth_) / pixelsPerPoint,
                   static_cast<float>(drawableHeight_) / pixelsPerPoint};
    engine_.system<RenderSystem>().setScreenSize(drawableWidth_, drawableHeight_);
    engine_.system<UiSystem>().setScreenSize(windowSize_);
    // Skipped in full screen and while a change settles, or the screen's size would be recorded as
    // the windowed place and leaving full screen would restore that.
    if (!fullscreen_ && now >= placeSettlesAt_) {
        // SDL reports where the drawing area is, and places the window manager's frame where it is
        // asked: keep the frame's corner, or the window creeps by its title bar on every run.
        int x = 0, y = 0, top = 0, left = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
        // For example, a drawing area at y = 130 under a 30-pixel title bar is kept as 100. Asking
        // for 100 next time puts the drawing area at 130 again, where asking for 130 would put it
        // at 160.
        windowedPlace_ = {x - left, y - top, static_cast<int>(std::lround(windowSize_.x)),
                          static_cast<int>(std::lround(windowSize_.y))};
    }
}

// vsync_ keeps what was asked for, not what the driver granted. applyStoredVideo() compares
// against it, so a refused interval is not tried again at each settings change.
void GameWindow::applySwapInterval(bool vsync) {
    vsync_ = vsync;
    // Under Xvfb the swap interval cannot be set; frames are then paced by frameCap.
    if (!vsync || SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
}

// The choice is stored before the early return, so the store follows even when the window is
// already in the wanted state. When applyStoredVideo() calls, the store already holds the value
// and nothing is written.
void GameWindow::setFullscreen(bool on) {
    if (!isOpen()) return;
    if (settings_.remembered) {
        SettingsStore& store = engine_.system<SettingsSystem>().store();
        if (readVideo(store).on(VideoSetting::FullScreen) != on)
            writeVideo(store, VideoSetting::FullScreen, on);
        videoRevision_ = store.revision();
    }
    if (on == fullscreen_) return;
    // Set before SDL is asked, so that updateSizes() stops recording the windowed place from this
    // moment.
    fullscreen_ = on;
    const double now = engine_.time().realtimeSinceStartup;
    placeSettlesAt_ = now + kPlaceSettleSeconds;
    if (on) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The offscreen driver has no screen to cover: its surface keeps its size.
        fullscreenCheckAt_ = screens().empty() ? -1 : now + kPlaceSettleSeconds;
        return;
    }
    fullscreenCheckAt_ = -1;
    // A covering window left SDL's full screen when it was set up, so only its border has to come
    // back.
    if (covering_)
        SDL_SetWindowBordered(window_, SDL_TRUE);
    else
        SDL_SetWindowFullscreen(window_, 0);
    covering_ = false;
    // Set again in full: leaving an ungranted full screen leaves SDL believing the screen's size.
    SDL_SetWindowSize(window_, windowedPlace_.width, windowedPlace_.height);
    SDL_SetWindowPosition(window_, windowedPlace_.x, windowedPlace_.y);
}

// Runs once per request, half a second after it, and must follow updateSizes() in the frame so
// that it judges the surface's real size.
void GameWindow::checkFullscreenGranted() {
    if (fullscreenCheckAt_ < 0 || engine_.time().realtimeSinceStartup < fullscreenCheckAt_) return;
    fullscreenCheckAt_ = -1;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect b;
    if (display < 0 || SDL_GetDisplayBounds(display, &b) != 0) return;
    // On a 1920x1080 display, a surface still at 1280x720 means the request was not granted, while
    // one of 1920x1080 ends the check here.
    if (windowSize_.x >= static_cast<float>(b.w) && windowSize_.y >= static_cast<float>(b.h)) return;
    Log::info("window: no window manager granted full screen; a borderless window covers the screen instead");
    // SDL does not change the border of a full-screen window, so the ungranted full screen is left
    // before the border, position and size are set.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, b.x, b.y);
    SDL_SetWindowSize(window_, b.w, b.h);
    // fullscreen_ stays true, so the windowed place is kept, and covering_ tells setFullscreen()
    // how to undo this.
    covering_ = true;
    placeSettlesAt_ = engine_.time().realtimeSinceStartup + kPlaceSettleSeconds;
}

// Runs every frame, but the revision check ends it at once while the store is unchanged. Vertical
// sync and full screen are touched only where they differ from the current state.
void GameWindow::applyStoredVideo() {
    if (!settings_.remembered) return;
    const SettingsStore& store = engine_.system<SettingsSystem>().store();
    if (store.revision() == videoRevision_) return;
    videoRevision_ = store.revision();
    const VideoValues video = readVideo(store);
    if (video.on(VideoSetting::VerticalSync) != vsync_)
        applySwapInterval(video.on(VideoSetting::VerticalSync));
    if (video.on(VideoSetting::FullScreen) != fullscreen_) setFullscreen(video.on(VideoSetting::FullScreen));
    // A stored quality of 0 is Auto. Any other value ends the search, and a later return to Auto
    // starts a new one.
    if (video[VideoSetting::Quality] != 0) {
        autoQuality_.reset();
    } else if (!autoQuality_) {
        // The search resumes from the level kept by an earlier run, or from High when none is
        // stored.
        const int last = store.getIntInRange(kAutoQualityKey, static_cast<int>(QualityLevel::High), 0, 2);
        autoQuality_.emplace(static_cast<QualityLevel>(last));
    }
    applyVideoQuality(video, autoQuality_ ? autoQuality_->level() : QualityLevel::High,
                      engine_.system<RenderSystem>().quality());
}

// Auto measures the frames of play (not menus, pauses or ads); the level it settles on is kept for the
// next run.
void GameWindow::measureAutoQuality(float milliseconds) {
    // Nothing is measured once the search has settled, without an active player, or while the time
    // scale is 0.
    if (!autoQuality_ || autoQuality_->settled() || !playerPresent() || engine_.time().timeScale <= 0) return;
    const bool changed = autoQuality_->addFrame(milliseconds);
    // Goes on only when the level has just changed or the search has just settled, so the store is
    // not touched for ordinary frames.
    if (!changed && !autoQuality_->settled()) return;
    const auto level = static_cast<int>(autoQuality_->level());
    if (changed)
        Log::info(std::string("window: quality Auto steps down to ") +
                  (level == 0   ? "Low"
                   : level == 1 ? "Medium"
                                : "High") +
                  " to hold 60 frames a second");
    SettingsStore& store = engine_.system<SettingsSystem>().store();
    if (!store.has(kAutoQualityKey) || store.getInt(kAutoQualityKey) != level)
        store.setInt(kAutoQualityKey, level);
    // The highest value should match no revision of the store, so applyStoredVideo() does not
    // return early and applies the new level.
    videoRevision_ = ~std::uint64_t{0}; // applied with the next frame's settings
}

// Saves the windowed place even when the window closes in full screen, so the next run still has a
// normal window to return to.
void GameWindow::rememberPlace() {
    if (!window_ || !settings_.remembered) return;
    SettingsStore& store = engine_.system<SettingsSystem>().store();
    const std::pair<std::string_view, int> values[] = {{kWindowWidthKey, windowedPlace_.width},
                                                       {kWindowHeightKey, windowedPlace_.height},
                                                       {kWindowXKey, windowedPlace_.x},
                                                       {kWindowYKey, windowedPlace_.y}};
    // Only values that differ are written, so an unmoved window leaves the store as it was.
    for (const auto& [key, value] : values)
        if (!store.has(key) || store.getInt(key) != value) store.setInt(key, value);
}

// When this returns true, player_ points to that active player, which frame() relies on. A kept
// player that is active costs no search.
bool GameWindow::playerPresent() {
    if (const PlayerInput* p = player_.get(); p && p->isActiveAndEnabled()) return true;
    // Finding by type is for set-up: look again at most once a second of real time.
    const double now = engine_.time().realtimeSinceStartup;
    if (now < nextPlayerSearch_) return false;
    // The next search time is set whether or not one is found, so a new player can go unnoticed
    // for up to a second.
    nextPlayerSearch_ = now + 1.0;
    PlayerInput* found = engine_.findObjectOfType<PlayerInput>();
    player_ = found;
    return found && found->isActiveAndEnabled();
}

void GameWindow::updateMouseLook() {
    // A panel with buttons (objective, pause, level end, a full-screen ad ...) or the console takes
    // the pointer; held Alt frees it too, to reach the pause button.
    const bool altHeld = (SDL_GetModState() & KMOD_ALT) != 0;
    const bool want = focused_ && !overlay_->consoleOpen() && !altHeld && engine_.time().timeScale > 0 &&
                      playerPresent() && !engine_.system<UiSystem>().pointerWanted();
    // SDL and the input router are told only when the answer changes, so both stay in step with
    // mouseLook_.
    if (want == mouseLook_) return;
    mouseLook_ = want;
    SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
    input_->setMouseLook(want);
}

// Each event is offered in a fixed order: the window's own events and keys, then the overlay, then
// the game's input. A `continue` means the event was used up and goes no further.
void GameWindow::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // The loop still empties the queue and the current frame is still drawn; frame() then
            // returns false.
            closed_ = true;
            engine_.app().quit();
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            askSurface_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
        }
        // Repeats are left out so that holding F11 or backquote does not flip its state over and
        // over.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_BACKQUOTE) {
                overlay_->toggleConsole();
                // While the console is open, key releases no longer reach the input router.
                // Without this, a key held as the console opens would stay pressed for the game.
                if (overlay_->consoleOpen()) input_->releaseAll();
                continue;
            }
            if (key == SDLK_F3) {
                overlay_->toggleFps();
                continue;
            }
            if (key == SDLK_F11) {
                setFullscreen(!fullscreen_);
                continue;
            }
        }
        // The console key's own character.
        if (e.type == SDL_TEXTINPUT && std::strcmp(e.text.text, "`") == 0) continue;
        if (overlay_->handle(e)) continue;
        const bool keyboard = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
        // Keys the overlay did not take are still kept from the game while the console is open;
        // mouse and controller events pass on.
        if (keyboard && overlay_->consoleOpen()) continue;
        input_->handle(e);
    }
}

// Settings come before sizes, since they may switch full screen, and sizes come before the check,
// the canvas and the renderer, which use them. The renderer's frame opens before the engine steps,
// because the renderer is the render system's backend.
bool GameWindow::frame(float realSeconds) {
    if (!isOpen()) return false;
    const auto started = std::chrono::steady_clock::now();
    pollEvents();
    applyStoredVideo();
    updateSizes();
    checkFullscreenGranted();
    updateMouseLook();
    const CanvasMapping canvas = CanvasMapping::fit(Canvas::kDefaultResolution, windowSize_);
    input_->setView(canvas, windowSize_);
    input_->beginFrame(realSeconds);
    const QualitySettings& quality = engine_.system<RenderSystem>().quality();
    engine_.system<EffectsSystem>().setDensity(qualityProfile(quality.level).effects);
    renderer_->beginFrame(drawableWidth_, drawableHeight_, quality);
    engine_.step(realSeconds);
    // The NPC overlay (`debug npcs on`) shows the brains' sight lines with its labels.
    const DebugLabels* labels = engine_.findSystem<DebugLabels>();
    if (debugLinesShown_ || (labels && labels->shown()))
        if (const DebugLines* lines = engine_.findSystem<DebugLines>()) renderer_->drawDebugLines(*lines);
    renderer_->finishScene();
    OverlayFrame overlayFrame;
    overlayFrame.labels = labels;
    overlayFrame.hasView = renderer_->screenViewProjection(overlayFrame.viewProjection);
    overlayFrame.canvas = canvas;
    overlayFrame.windowSize = windowSize_;
    overlayFrame.pixelsPerPoint = static_cast<float>(drawableWidth_) / windowSize_.x;
    // playerPresent() must come first: only when it is true is player_ known to be non-null.
    overlayFrame.gameplay = playerPresent() && !player_->held; // no crosshair over a cut scene
    overlayFrame.input = input_.get();
    overlayFrame.frameSeconds = lastFrameSeconds_;
    overlay_->draw(engine_, overlayFrame);
    // Read before the swap, after which the back buffer's content is undefined. The request is
    // cleared even if saving fails, so it is not tried again every frame.
    if (!pendingShot_.empty()) {
        saveScreenshot(pendingShot_);
        pendingShot_.clear();
    }
    if (settings_.finishFrames) glFinish();
    SDL_GL_SwapWindow(window_);
    // Covers the work from the events to the swap, including any wait for vertical sync, but not
    // the sleep for the frame cap in run().
    const float ms =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (frameTimes_.size() < kFrameTimeRing)
        frameTimes_.push_back(ms);
    else
        frameTimes_[framesTimed_ % kFrameTimeRing] = ms;
    // Counted after the store above, so framesTimed_ is the index of the frame being written
    // there.
    ++framesTimed_;
    measureAutoQuality(ms);
    lastFrameSeconds_ = realSeconds;
    return !closed_ && !engine_.app().quitRequested();
}

std::uint64_t GameWindow::run(const RunLimits& limits, const BeforeFrame& beforeFrame) {
    using Clock = std::chrono::steady_clock;
    std::uint64_t frames = 0;
    const double start = engine_.time().realtimeSinceStartup;
    bool shotDue = limits.wantsScreenshot();
    auto last = Clock::now();
    float dt = 1.0f / 60.0f; // the first frame has no previous one to measure from
    for (;;) {
        const double ran = engine_.time().realtimeSinceStartup - start;
        // Limits are tested before a frame is drawn, so one that is already reached gives 0
        // frames.
        if (limits.reached(frames, ran, dt)) break;
        if (beforeFrame && !beforeFrame(engine_.time().realtimeSinceStartup)) break;
        if (engine_.app().quitRequested() || closed_) break;
        if (frames > 0) {
            const auto now = Clock::now();
            // Measured from one frame's start to the next, so it includes the frame cap's sleep.
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        } else {
            last = Clock::now();
        }
        // Picks the frame that reaches the due time: with 2.0 s due, 1.99 s run and a step of
        // 0.0167 s, the sum is 2.0067 and this frame is saved.
        if (shotDue && ran + dt >= *limits.screenshotAt) {
            requestScreenshot(limits.screenshotFile);
            shotDue = false;
        }
        ++frames;
        if (!frame(dt)) break;
        // Also with vsync: some drivers (offscreen) accept the swap interval and never wait.
        if (settings_.frameCap > 0) {
            // Counted from the frame's start: a cap of 240 allows about 4.17 ms, so a 3 ms frame
            // sleeps some 1.17 ms. A slower frame does not sleep, and its delay is not made up
            // later.
            const auto next = last + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(1.0 / settings_.frameCap));
            std::this_thread::sleep_until(next);
        }
    }
    if (shotDue)
        Log::warning("window: the run ended at " +
                     std::to_string(engine_.time().realtimeSinceStartup - start) +
                     " s, before the screenshot due at " + std::to_string(*limits.screenshotAt) + " s");
    return frames;
}

// False when the window is closed or OpenGL reports an error. The sizes are widened before they
// are multiplied, so the byte count is not computed in int; 1280x720 needs 3,686,400 bytes.
bool GameWindow::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!isOpen()) return false;
    width = drawableWidth_;
    height = drawableHeight_;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Empties errors left by earlier calls, so the check at the end speaks only for this read.
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

bool GameWindow::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::string error;
    // pixels_ is a member, so its memory is used again by the next screenshot.
    if (!readPixels(pixels_, w, h)) {
        Log::error("screenshot: the frame cannot be read back");
        return false;
    }
    // The overlay's blending leaves the framebuffer's alpha anywhere; a screenshot is opaque.
    for (std::size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 255;
    if (!writePng(path, w, h, pixels_, error)) {
        Log::error(error);
        return false;
    }
    Log::info("screenshot: " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

} // namespace gw::gl
