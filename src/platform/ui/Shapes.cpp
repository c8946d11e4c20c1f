/*
 * Fills two buffers: one record per shape, and one shared run of points that the records point
 * into by offset and count.
 */
#include "platform/ui/Shapes.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace gw {

void Shapes::setViewBox(Vec2 size) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too;
    // infinity passes it and needs the finite tests.
    if (!(size.x > 0 && size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Log::error("Shapes '" + name() + "': view box " + std::to_string(size.x) + " x " +
                   std::to_string(size.y) + " refused (both above 0)");
        return;
    }
    viewBox_ = size;
}

void Shapes::push(Kind kind, Color color, float width, std::span<const Vec2> points, float radius) {
    // The record goes in before the points, while points_.size() is still where they will start: a
    // line added after a lone triangle gets first 3, count 2.
    shapes_.push_back({kind, color, width, static_cast<std::uint32_t>(points_.size()),
                       static_cast<std::uint32_t>(points.size()), radius});
    points_.insert(points_.end(), points.begin(), points.end());
}

void Shapes::addPolygon(std::span<const Vec2> points, Color color) {
    if (points.size() < 3) return;
    push(Kind::Polygon, color, 0, points, 0);
}

void Shapes::addLine(Vec2 from, Vec2 to, Color color, float width) {
    const Vec2 ends[2] = {from, to};
    push(Kind::Line, color, width, ends, 0);
}

void Shapes::addCircle(Vec2 centre, float radius, Color color) {
    push(Kind::Circle, color, 0, {&centre, 1}, radius);
}

void Shapes::addRing(Vec2 centre, float radius, Color color, float width) {
    push(Kind::Ring, color, width, {&centre, 1}, radius);
}

} // namespace gw
