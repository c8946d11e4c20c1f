/*
 * Answers a widget's questions about its canvases by climbing from its own object to the top of
 * the hierarchy.
 */
#include "platform/ui/UiWidget.h"

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"

namespace gw {

bool UiWidget::isShown() const {
    if (!isActiveAndEnabled()) return false;
    bool underCanvas = false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (const auto* canvas = t->object().getComponent<Canvas>()) {
            // One disabled canvas at any level hides the widget, even when a nearer one is
            // enabled.
            if (!canvas->isEnabled()) return false;
            underCanvas = true;
        }
    }
    return underCanvas;
}

// Each canvas met replaces the last, so the highest remains, enabled or not.
Canvas* UiWidget::rootCanvas() const {
    Canvas* outermost = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* canvas = t->object().getComponent<Canvas>()) outermost = canvas;
    return outermost;
}

PixelRect UiWidget::canvasRect() const { return frameOf(object()).rect(); }

} // namespace gw
