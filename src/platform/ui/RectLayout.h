#pragma once
// Where a widget sits inside its parent's rectangle. The anchors are fractions of the parent's
// rectangle (0,0 its top-left corner, 1,1 its bottom-right); `size` is added to the span between the
// anchors, so with both anchors at one point it is the whole size and with anchors 0..1 a size of
// 0 fills the parent. The pivot (fractions of this rectangle) sits at the anchors' reference point
// plus `anchoredPosition` (pixels, y down). The object's local scale (x, y) scales the rectangle and
// everything below it about the pivot; its transform position is not used by the layout.
// An object under a canvas without a RectLayout fills its parent's rectangle.
#include "platform/core/Component.h"
#include "platform/math/Vector.h"
#include "platform/ui/UiTypes.h"

namespace gw {

class Object;

class RectLayout : public Component {
  public:
    const char* typeName() const override { return "RectLayout"; }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 pivot) { pivot_ = pivot; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(Vec2 position) { anchoredPosition_ = position; }
    Vec2 size() const { return size_; }
    void setSize(Vec2 size) { size_ = size; }
    // Anchors at the parent's corners and no extra size: fills the parent.
    void stretch() {
        setAnchors({0, 0}, {1, 1});
        size_ = {0, 0};
        anchoredPosition_ = {0, 0};
    }

    // This object's rectangle in its canvas's pixels.
    PixelRect canvasRect() const;

  private:
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 size_{100, 100};
};

// A laid-out node: its top-left corner in canvas pixels, its own unscaled size, and the scale it
// and its children are drawn with.
struct UiFrame {
    Vec2 origin{0, 0};
    Vec2 size{0, 0};
    Vec2 scale{1, 1};
    PixelRect rect() const;
};

// The frame of a root canvas.
UiFrame canvasFrame(Vec2 resolution);
// The frame of `child` given its parent's frame.
UiFrame childFrame(const UiFrame& parent, const Object& child);
// The frame of any object: up to its outermost canvas (or a default-sized one when there is none).
UiFrame frameOf(const Object& object);

} // namespace gw
