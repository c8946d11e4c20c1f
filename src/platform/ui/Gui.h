#pragma once
// The immediate-mode GUI: labels that behaviours draw from onGUI, collected into a draw list that is
// cleared at the start of every GUI pass. The window build draws the list after the frame; tests read it.
//
//   void Test::onGUI() {
//       Gui::layoutLabel(counters_);                       // stacked from the top-left of the screen
//   }
//   void CameraFade::onGUI() {
//       Gui::setDepth(guiDepth);                           // lower depth draws on top
//       Gui::setColor(alphaColor);                         // tints what follows
//       Gui::label({-10, -10, w + 10, h + 10}, "", backgroundStyle);
//   }
//
// Colour, depth and font size are the state of the pass: they apply to the labels that follow and are
// reset (white, 0, 14 px) when a pass begins. Coordinates are screen pixels, y down.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/ui/UiTypes.h"

namespace gw {

// How a label looks. A style's font size of 0 takes the pass's font size.
struct GuiStyle {
    std::string background; ///< sprite drawn stretched behind the text, tinted; empty: none
    Color textColor{};
    int fontSize = 0; ///< [Limit: >= 0]
    TextAlignment alignment = TextAlignment::TopLeft;
};

// One label to draw. `tint` is the pass colour when it was drawn: it multiplies the background and
// the text colour alike.
struct GuiCommand {
    PixelRect rect;
    std::string text;
    std::string background;
    Color tint{};
    Color textColor{};
    int fontSize = 0;
    TextAlignment alignment = TextAlignment::TopLeft;
    int depth = 0;
};

class GuiDrawList {
  public:
    static constexpr int kDefaultFontSize = 14;
    static constexpr float kLayoutSpacing = 2; ///< pixels between labels stacked by layoutLabel

    // Clears the labels and resets the state; the automatic layout starts over at the top-left of a
    // screen of the given size. Layout areas left open by the last pass are reported.
    void beginPass(Vec2 screenSize);

    void setColor(Color color) { color_ = color; }
    Color color() const { return color_; }
    void setDepth(int depth) { depth_ = depth; }
    int depth() const { return depth_; }
    void setFontSize(int pixels); ///< [Limit: >= 1] other values are refused with an error line
    int fontSize() const { return fontSize_; }

    void label(PixelRect rect, std::string_view text, const GuiStyle* style = nullptr);
    // A label in the automatic vertical layout: the width of the current area, one line of the font
    // high, below the previous layout label of that area.
    void layoutLabel(std::string_view text, const GuiStyle* style = nullptr);
    // Nested layout areas; an area's own labels start at its top-left corner.
    void beginArea(PixelRect rect);
    void endArea(); ///< without an open area: an error line, nothing else

    // Back to front: the highest depth first, and in call order within one depth.
    std::span<const GuiCommand> commands() const { return {commands_.data(), count_}; }

  private:
    struct Area {
        PixelRect rect;
        float cursorY = 0; ///< offset of the next layout label from the area's top
    };
    GuiCommand& push();
    Area& currentArea() { return areas_.back(); }

    // Slots are reused from pass to pass, so a steady GUI allocates nothing.
    std::vector<GuiCommand> commands_;
    std::size_t count_ = 0;
    std::vector<Area> areas_{Area{}}; ///< [0] is the whole screen
    Color color_{};
    int depth_ = 0;
    int fontSize_ = kDefaultFontSize;
};

// The GUI of the current engine, for onGUI.
class Gui {
  public:
    static void label(PixelRect rect, std::string_view text) { list().label(rect, text); }
    static void label(PixelRect rect, std::string_view text, const GuiStyle& style) {
        list().label(rect, text, &style);
    }
    static void layoutLabel(std::string_view text) { list().layoutLabel(text); }
    static void layoutLabel(std::string_view text, const GuiStyle& style) {
        list().layoutLabel(text, &style);
    }
    static void beginArea(PixelRect rect) { list().beginArea(rect); }
    static void endArea() { list().endArea(); }
    static void setColor(Color color) { list().setColor(color); }
    static Color color() { return list().color(); }
    static void setDepth(int depth) { list().setDepth(depth); }
    static int depth() { return list().depth(); }
    static void setFontSize(int pixels) { list().setFontSize(pixels); }
    static int fontSize() { return list().fontSize(); }
    // The screen in pixels (1280 x 720 headless; the window's size in the window build).
    static Vec2 screenSize();

  private:
    static GuiDrawList& list();
};

} // namespace gw
