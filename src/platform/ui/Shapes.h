#pragma once
// A vector-drawing widget: filled convex polygons, lines and circles in a box of its own units (the
// view box, like a drawing's page: (0,0) at the widget's top-left, y down, (viewBox.x, viewBox.y) at its
// bottom-right), stretched over the widget's rectangle and clipped to it. Shapes draw in the order
// they were added. A behaviour that animates it (a map, a gauge) clears and refills it each frame:
// the buffers keep their capacity, so a steady drawing allocates nothing. Or it hands the widget a
// painter and marks the drawing stale each frame: the painter then runs at the first read of the shapes
// (the screen's draw, the console's `ui`), so a frame nobody looks at draws nothing.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/ui/UiWidget.h"

namespace gw {

class Shapes : public UiWidget {
  public:
    enum class Kind : std::uint8_t { Polygon, Line, Circle, Ring };
    struct Shape {
        Kind kind;
        Color color;
        float width;         ///< lines and rings: stroke width in view-box units
        std::uint32_t first; ///< into points(); a circle's centre is its one point
        std::uint32_t count;
        float radius; ///< circles and rings
    };

    const char* typeName() const override { return "Shapes"; }

    Vec2 viewBox() const { return viewBox_; }
    void setViewBox(Vec2 size); ///< [Limit: both > 0] others: an error line, kept

    void clear() {
        shapes_.clear();
        points_.clear();
    }
    // A filled convex polygon; fewer than three points is ignored.
    void addPolygon(std::span<const Vec2> points, Color color);
    void addPolygon(std::initializer_list<Vec2> points, Color color) {
        addPolygon(std::span<const Vec2>(points.begin(), points.size()), color);
    }
    void addLine(Vec2 from, Vec2 to, Color color, float width);
    void addCircle(Vec2 centre, float radius, Color color);
    void addRing(Vec2 centre, float radius, Color color, float width);

    // `paint` clears and refills the widget; it runs when a stale drawing is read (at most once per
    // markStale). An empty function drops the painter.
    void paintWhenRead(std::function<void()> paint) { paint_ = std::move(paint); }
    void markStale() { stale_ = true; }

    std::span<const Shape> shapes() const {
        paintIfStale();
        return shapes_;
    }
    std::span<const Vec2> points() const {
        paintIfStale();
        return points_;
    }
    std::span<const Vec2> pointsOf(const Shape& s) const { return {points().data() + s.first, s.count}; }

  private:
    void push(Kind kind, Color color, float width, std::span<const Vec2> points, float radius);
    void paintIfStale() const {
        if (!stale_) return;
        stale_ = false;
        if (paint_) paint_();
    }
    mutable bool stale_ = false;
    std::function<void()> paint_;
    Vec2 viewBox_{100, 100};
    std::vector<Shape> shapes_;
    std::vector<Vec2> points_;
};

} // namespace gw
