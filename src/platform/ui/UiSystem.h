#pragma once
// The UI's hook into the engine: the canvases of the running scenes, the questions the console,
// the bot and the window build ask of them, and the immediate-mode GUI's draw list.
//
// Order: canvases in ascending sort order (ties: the order they woke), and inside a canvas the
// hierarchy depth first, parents before children: what comes later is drawn on top.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiTypes.h"

namespace gw {

class Button;
class Canvas;
class Image;
class Object;
class Shapes;
class Text;

// One widget to draw, with its rectangle in canvas pixels. Exactly one of image, text and shapes is set.
struct UiDrawItem {
    const Canvas* canvas = nullptr; ///< the root canvas it belongs to
    const Image* image = nullptr;
    const Text* text = nullptr;
    const Shapes* shapes = nullptr;
    PixelRect rect;
    float scale = 1; ///< the smaller of its frame's two scales: texts shrink with their widget
};

class UiSystem : public EngineSystem {
  public:
    // The console's `button HANDLER`: presses the first shown, interactable button bound to that
    // handler. False with `error` set when there is none.
    bool pressButton(std::string_view handler, std::string& error);
    // The console's `click OBJECT`: presses the button on the active object of that name.
    bool click(std::string_view objectName, std::string& error);
    // The console's `ui` line: every shown text (object, text, rect), every shown button (object,
    // handler, interactable, rect), every shown image that is partly filled or has a fill method
    // (object, fill) and every shown drawing (object, number of shapes, rect). Rectangles are
    // [x, y, w, h] in screen pixels from the top left once the window build has set the screen size,
    // else in the canvas's own pixels.
    std::string describe() const;
    // The shown buttons that line lists, in its order. `out` is cleared.
    void shownButtons(std::vector<const Button*>& out) const;
    // A widget rectangle of `canvas` in the screen pixels describe() reports.
    PixelRect toScreen(const Canvas& canvas, PixelRect canvasRect) const;

    // The button that takes a pointer at (x, y) in canvas pixels of the topmost canvas there: the
    // topmost shown button or pointer-blocking image under the point decides; an image answers for
    // the button it belongs to (on its object or an ancestor), or for nothing. The caller presses it
    // (press() refuses a button that is not interactable).
    Button* buttonAt(float x, float y) const;
    // Whether a shown, interactable button that needs the pointer is up (see Button::needsPointer).
    bool pointerWanted() const;

    // Keys and pads drive the buttons through a focus. Only buttons a pointer could reach count (the
    // hit test at their centre finds them, so a panel's buttons shut out the menu behind it).
    enum class FocusMove { Up, Down, Left, Right };
    // The focused button while it can still be pressed and reached; null otherwise.
    Button* focused() const;
    // The focused button as last set, for drawing its outline (no reach test).
    const Button* focusTarget() const;
    // To the nearest reachable button that way; with nothing focused, to the first reachable button
    // that needs the pointer (a panel's) or else the first of any. False when there is none.
    bool moveFocus(FocusMove move);
    // Presses the focused button (with none, the one moveFocus would pick first). False when none.
    bool pressFocused();
    // Presses the topmost reachable cancel button (see Button::isCancel); false when none is up, and
    // then the back key means what the game makes it mean.
    bool pressCancel();
    // Everything shown, back to front, into a buffer the caller reuses.
    void collectDrawItems(std::vector<UiDrawItem>& out) const;

    GuiDrawList& gui() { return gui_; }
    const GuiDrawList& gui() const { return gui_; }
    // The screen's size in pixels, set by the window build; GUI layout starts from it.
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 pixels) {
        screenSize_ = pixels;
        screenSet_ = true;
    }

    // Reading comfort for every widget text and GUI label the window build draws: sizes times
    // textScale(), and with high contrast, white text on a dark backing whatever the text's colour.
    static constexpr float kMinTextScale = 0.5f, kMaxTextScale = 3;
    float textScale() const { return textScale_; }
    void setTextScale(float scale); ///< [Limit: kMinTextScale..kMaxTextScale] others: an error line
    bool highContrast() const { return highContrast_; }
    void setHighContrast(bool on) { highContrast_ = on; }

    // The rendering stage comes right before the GUI passes: the new pass starts clean.
    void render() override { gui_.beginPass(screenSize_); }

    // For Canvas.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

  private:
    // Calls visit(object, frame, rootCanvas) for every active object under an enabled canvas, in
    // drawing order.
    template <class Visit> void walk(Visit&& visit) const;
    void sortedRoots(std::vector<Canvas*>& out) const;
    Button* findShown(std::string_view handler, std::string_view objectName, bool byHandler,
                      bool& sawNotInteractable) const;
    struct Reachable {
        Button* button;
        Vec2 centre;
    };
    // Pressable buttons that the hit test at their centre finds, in drawing order.
    void reachableButtons(std::vector<Reachable>& out) const;
    Button* firstFocus(const std::vector<Reachable>& buttons) const;

    struct WalkEntry {
        const Object* object;
        UiFrame parentFrame;
    };
    std::vector<Canvas*> canvases_; ///< in the order they woke
    mutable std::vector<Canvas*> roots_;
    mutable std::vector<WalkEntry> walkStack_;
    mutable std::vector<Reachable> reachable_;
    Handle<Button> focus_;
    GuiDrawList gui_;
    Vec2 screenSize_ = {1280, 720};
    bool screenSet_ = false;
    float textScale_ = 1;
    bool highContrast_ = false;
};

} // namespace gw
