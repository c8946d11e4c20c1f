#pragma once
// Everything drawn over the 3D passes with Dear ImGui's draw lists: the UI canvases (texts, images
// with their fills, buttons, drawings), the immediate-mode GUI labels, the crosshair, the console window
// and the frame-time counter.
#include <SDL.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/sdl_gl/UiGeometry.h"
#include "platform/ui/UiSystem.h"

struct ImFont;
struct ImDrawList;

namespace gw {
class Engine;
class Button;
class DebugLabels;
class Shapes;
} // namespace gw

namespace gw::gl {

class InputRouter;
class GlSprites;

struct OverlayFrame {
    CanvasMapping canvas;       ///< canvas pixels to window points
    Vec2 windowSize{1280, 720}; ///< window points, of the surface really drawn into
    float pixelsPerPoint = 1;
    bool gameplay = false; ///< a player is in control: crosshair
    const InputRouter* input = nullptr;
    float frameSeconds = 0;              ///< real time of the last frame
    const DebugLabels* labels = nullptr; ///< drawn while shown
    bool hasView = false;                ///< viewProjection holds the frame's screen camera
    Mat4 viewProjection;
};

class UiOverlay {
  public:
    static constexpr std::size_t kConsoleLines = 300;

    UiOverlay() = default;
    ~UiOverlay();
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    // Needs the window's OpenGL context current. False with an error line when ImGui cannot start.
    // Texts use the TrueType `fontFile`; one that cannot be loaded gives one warning line naming it,
    // and the built-in font serves.
    bool init(SDL_Window* window, SDL_GLContext context, const std::string& fontFile);
    // Gives ImGui the event; true when ImGui takes it (typing in the console, a click on an overlay
    // window), so the game must not see it.
    bool handle(const SDL_Event& event);

    // Runs `execute` for every line entered in the console window.
    void setConsole(std::function<void(std::string_view)> execute) { execute_ = std::move(execute); }
    // Any thread: one line into the console's scrollback (command answers, log lines).
    void addConsoleLine(std::string_view line);
    void toggleConsole() { consoleOpen_ = !consoleOpen_; }
    bool consoleOpen() const { return consoleOpen_; }
    void toggleFps() { fpsShown_ = !fpsShown_; }

    // Where images find their pictures (null: every image is drawn as a plain coloured box).
    void setSprites(GlSprites* sprites) { sprites_ = sprites; }

    void draw(Engine& engine, const OverlayFrame& frame);

  private:
    void drawWidgets(Engine& engine, ImDrawList& dl, const OverlayFrame& frame);
    void drawGuiLabels(const UiSystem& ui, ImDrawList& dl);
    void drawShapes(ImDrawList& dl, const Shapes& shapes, PixelRect rect);
    void drawCrosshair(ImDrawList& dl, const OverlayFrame& frame);
    void drawConsole();
    void drawFps(const OverlayFrame& frame);
    // Each label over its world point, and all of them as a list at the top left.
    void drawDebugLabels(const OverlayFrame& frame);
    // `backing`: a dark box behind each line (the high-contrast HUD).
    void drawText(ImDrawList& dl, PixelRect rect, std::string_view text, float size, unsigned color,
                  TextAlignment alignment, bool backing = false);
    void drawFill(ImDrawList& dl, const FillShape& shape, unsigned color);
    // An image's sprite over `rect`: whole or in nine patches, or the part its fill leaves showing.
    void drawSprite(ImDrawList& dl, const Image& image, PixelRect rect, float scale, unsigned color);

    bool ready_ = false;
    ImFont* textFont_ = nullptr;
    std::vector<UiDrawItem> items_;
    std::vector<Vec2> polygon_; ///< a drawing's polygon in window points
    FillShape fill_;
    std::vector<SpritePatch> patches_;
    GlSprites* sprites_ = nullptr;
    bool consoleOpen_ = false;
    bool fpsShown_ = false;
    bool scrollToEnd_ = false;
    char inputLine_[512] = {};
    std::function<void(std::string_view)> execute_;
    std::mutex linesMutex_;
    std::deque<std::string> lines_;
    float smoothedFrame_ = 0;
};

} // namespace gw::gl
