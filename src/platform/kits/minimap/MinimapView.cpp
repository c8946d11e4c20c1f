/*
 * Paints the minimap into a Shapes widget on the same object. Each lateUpdate only marks the
 * drawing stale; the widget's next read runs the callback set in awake, which calls redraw. That
 * paints from back to front: backdrop, ground rectangles, markers, border. Positions come from
 * MinimapSystem in metres around the centre and are turned into view-box units on the way.
 */
#include "platform/kits/minimap/MinimapView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/minimap/MinimapGround.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/math/MathUtil.h"
#include "platform/ui/Shapes.h"

namespace gw {

void MinimapView::awake() {
    Shapes* shapes = object().getComponent<Shapes>();
    if (!shapes) shapes = &object().addComponent<Shapes>();
    shapes->setViewBox({kBox, kBox});
    // The callback belongs to the widget, so it holds a handle instead of a bare pointer: once the
    // view is gone, a read draws nothing new.
    shapes->paintWhenRead([view = Handle<MinimapView>(*this)] {
        if (MinimapView* v = view.get()) v->redraw();
    });
    shapes_ = *shapes;
}

void MinimapView::lateUpdate() { shapes_->markStale(); }

void MinimapView::redraw() {
    Shapes& s = shapes_.deref();
    s.clear();
    const MinimapSystem& map = engine().system<MinimapSystem>();
    const float half = kBox * 0.5f;
    // View-box units per metre. At a radius of 60 this is 100 / 60, so a marker 30 m right and 30
    // m up lands at (150, 50).
    const float toBox = half / map.radius();
    // Map y runs up the map; the drawing's runs down.
    const auto at = [&](Vec2 m) { return Vec2{half + m.x * toBox, half - m.y * toBox}; };
    s.addPolygon({{0, 0}, {kBox, 0}, {kBox, kBox}, {0, kBox}}, kOutside);

    if (const MinimapGround* ground = map.ground()) {
        const MinimapSystem::View view = map.currentView();
        for (const MinimapArea& a : ground->areas()) {
            // Each corner is turned separately, because under a rotated map the rectangle is no
            // longer aligned with the box.
            const Vec2 corners[4] = {at(view.toMap(a.min)), at(view.toMap({a.max.x, a.min.y})),
                                     at(view.toMap(a.max)), at(view.toMap({a.min.x, a.max.y}))};
            // Bounds of the turned corners. The test is coarse: a slanted rectangle whose bounds
            // touch the square is still added, even if its own area misses it.
            float lo = corners[0].x, hi = lo, top = corners[0].y, bottom = top;
            for (const Vec2& c : corners) {
                lo = std::min(lo, c.x);
                hi = std::max(hi, c.x);
                top = std::min(top, c.y);
                bottom = std::max(bottom, c.y);
            }
            // Wholly outside the square: nothing of it shows.
            if (hi < 0 || lo > kBox || bottom < 0 || top > kBox) continue;
            s.addPolygon(corners, a.color);
        }
    }

    map.collect(marks_);
    const float r = kMarkSize;
    for (const MinimapMark& m : marks_) {
        const Color color = map.colorOf(*m.item);
        const Vec2 p = at(m.offset);
        // collect has already pulled the offset back to the border, so the arrow's tip sits on the
        // rim and its body reaches inwards. For an item due right the tip is (200, 100) and the
        // back is 13 units to its left. The 0.001 floor guards the division.
        if (m.atEdge) {
            // An arrow on the rim, pointing away from the centre towards the item.
            const Vec2 d = m.offset / std::max(0.001f, m.offset.length());
            const Vec2 dir{d.x, -d.y}, side{-dir.y, dir.x};
            const Vec2 tip = p, back = p - dir * (2.6f * r);
            s.addPolygon({tip, back + side * (1.6f * r), back - side * (1.6f * r)}, color);
            continue;
        }
        switch (m.item->shape()) {
        case MinimapShape::Arrow: {
            // Heading 0 points up the drawing, which is towards smaller y, and 90 points right.
            // The tip lies 11 units ahead of the marker's position.
            const float h = m.heading * math::kDeg2Rad;
            const auto point = [&](float along, float across) {
                return Vec2{p.x + std::sin(h) * along + std::cos(h) * across,
                            p.y - std::cos(h) * along + std::sin(h) * across};
            };
            s.addPolygon({point(2.2f * r, 0), point(-1.4f * r, 1.4f * r), point(-1.4f * r, -1.4f * r)},
                         color);
            break;
        }
        case MinimapShape::Diamond:
            s.addPolygon(
                {{p.x, p.y - 1.6f * r}, {p.x + 1.6f * r, p.y}, {p.x, p.y + 1.6f * r}, {p.x - 1.6f * r, p.y}},
                color);
            break;
        case MinimapShape::Square:
            s.addPolygon({{p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x + r, p.y + r}, {p.x - r, p.y + r}},
                         color);
            break;
        case MinimapShape::Triangle:
            s.addPolygon({{p.x, p.y - 1.3f * r}, {p.x + 1.2f * r, p.y + r}, {p.x - 1.2f * r, p.y + r}},
                         color);
            break;
        case MinimapShape::Ring:
            s.addRing(p, 0.8f * r, color, 2);
            break;
        case MinimapShape::Disc:
            s.addCircle(p, r, color);
            break;
        }
    }
    // Added last, so the border stays visible over ground and markers that cross it.
    const Vec2 box[4] = {{0, 0}, {kBox, 0}, {kBox, kBox}, {0, kBox}};
    for (int i = 0; i < 4; ++i)
        s.addLine(box[i], box[(i + 1) % 4], kBorder, 2);
}

} // namespace gw
