/*
 * Turns anchors, pivots and scales into canvas pixels. frameOf() climbs by recursion to a root
 * canvas, then childFrame() places each level on the way back down. A frame holds its unscaled
 * size apart from its accumulated scale, so children are measured in unscaled pixels, and rect()
 * multiplies the two only at the end. No frame is stored, so each query climbs the whole chain
 * again.
 */
#include "platform/ui/RectLayout.h"

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

namespace gw {

PixelRect UiFrame::rect() const {
    PixelRect r{origin.x, origin.y, size.x * scale.x, size.y * scale.y};
    // A mirrored (negative) scale flips the rectangle about its pivot; keep the width positive.
    if (r.width < 0) {
        // A width of -50 at x 100 becomes a width of 50 at x 50.
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

UiFrame canvasFrame(Vec2 resolution) { return {{0, 0}, resolution, {1, 1}}; }

UiFrame childFrame(const UiFrame& parent, const Object& child) {
    Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, position{0, 0}, extra{0, 0};
    if (const auto* layout = child.getComponent<RectLayout>()) {
        anchorMin = layout->anchorMin();
        anchorMax = layout->anchorMax();
        pivot = layout->pivot();
        position = layout->anchoredPosition();
        extra = layout->size();
    }
    const Vec2 s = parent.size;
    const float left = anchorMin.x * s.x, right = anchorMax.x * s.x;
    const float top = anchorMin.y * s.y, bottom = anchorMax.y * s.y;
    const Vec2 size{right - left + extra.x, bottom - top + extra.y};
    // In a parent 200 wide, with anchors and pivot at 0.5, position 10 and size 50, the pivot
    // lands at 110. At scale 2 the left edge is then 110 - 0.5 * 50 * 2 = 60.
    const Vec2 pivotAt{left + (right - left) * pivot.x + position.x,
                       top + (bottom - top) * pivot.y + position.y};

    const Vec3 local = child.transform().localScale();
    const Vec2 scale{local.x, local.y};
    // Top-left corner in the parent's unscaled pixels, scaled about the pivot.
    const Vec2 corner{pivotAt.x - pivot.x * size.x * scale.x, pivotAt.y - pivot.y * size.y * scale.y};
    UiFrame frame;
    // The corner already includes this node's own scale, so only the parent's is applied to it.
    frame.origin = {parent.origin.x + corner.x * parent.scale.x, parent.origin.y + corner.y * parent.scale.y};
    frame.size = size;
    frame.scale = {parent.scale.x * scale.x, parent.scale.y * scale.y};
    return frame;
}

UiFrame frameOf(const Object& object) {
    const auto* canvas = object.getComponent<Canvas>();
    // Ends the climb. A nested canvas goes on like any other child, so its own resolution is not
    // used here.
    if (canvas && canvas->isRoot()) return canvasFrame(canvas->referenceResolution());
    const Transform* parent = object.transform().parent();
    if (!parent) return childFrame(canvasFrame(Canvas::kDefaultResolution), object);
    return childFrame(frameOf(parent->object()), object);
}

PixelRect RectLayout::canvasRect() const { return frameOf(object()).rect(); }

} // namespace gw
