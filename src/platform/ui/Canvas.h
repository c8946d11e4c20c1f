#pragma once
// The root of a UI tree: every text, image and button below it is laid out in its canvas pixels
// (1280 x 720 unless changed) and drawn by the window build scaled to the window. Canvases draw in
// ascending sort order; a disabled canvas hides its whole tree. A canvas below another canvas is
// laid out and ordered as part of the outer one.
#include "platform/core/Component.h"
#include "platform/math/Vector.h"
#include "platform/ui/UiTypes.h"

namespace gw {

class Canvas : public Component {
  public:
    static constexpr Vec2 kDefaultResolution{1280, 720};

    const char* typeName() const override { return "Canvas"; }

    Vec2 referenceResolution() const { return resolution_; }
    // Sizes below one pixel are refused with an error line.
    void setReferenceResolution(Vec2 size);
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order; }
    PixelRect rect() const { return {0, 0, resolution_.x, resolution_.y}; }
    // No enclosing canvas on any ancestor.
    bool isRoot() const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    Vec2 resolution_ = kDefaultResolution;
    int sortOrder_ = 0;
};

} // namespace gw
