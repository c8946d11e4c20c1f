#pragma once
// The base of the UI widgets (text, image, button). A widget is shown while its object is active in
// the hierarchy, the widget is enabled, and it lies under a canvas with every canvas above it enabled.
#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace gw {

class Canvas;

class UiWidget : public Component {
  public:
    bool isShown() const;
    // The outermost canvas above (or on) this object; null when there is none.
    Canvas* rootCanvas() const;
    // This widget's rectangle in canvas pixels.
    PixelRect canvasRect() const;
};

} // namespace gw
