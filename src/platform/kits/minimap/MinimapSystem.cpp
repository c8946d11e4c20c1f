#include "platform/kits/minimap/MinimapSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/math/MathUtil.h"

namespace gw {

namespace {

// Compass heading of a direction on the ground: degrees clockwise from +Z.
float headingOf(Vec3 direction) { return std::atan2(direction.x, direction.z) * math::kRad2Deg; }

} // namespace

void MinimapSystem::setRadius(float metres) {
    if (!(metres > 0) || !std::isfinite(metres)) {
        Log::error("Minimap: radius " + std::to_string(metres) + " refused (above 0)");
        return;
    }
    radius_ = metres;
}

void MinimapSystem::add(MinimapItem& item) {
    if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.push_back(&item);
}

void MinimapSystem::remove(MinimapItem& item) { std::erase(items_, &item); }

Color MinimapSystem::colorOf(const MinimapItem& item) const {
    // Per palette: player, enemy, companion, civilian, objective.
    static constexpr Color kSafe[2][5] = {
        // Red-green: blue against orange, with a pale yellow goal.
        {{1, 1, 1, 1},
         {0.95f, 0.55f, 0.0f, 1},
         {0.0f, 0.45f, 0.85f, 1},
         {0.7f, 0.7f, 0.7f, 1},
         {0.95f, 0.9f, 0.4f, 1}},
        // Blue-yellow: red against cyan, with a pink goal.
        {{1, 1, 1, 1},
         {0.85f, 0.1f, 0.1f, 1},
         {0.1f, 0.8f, 0.9f, 1},
         {0.7f, 0.7f, 0.7f, 1},
         {1.0f, 0.55f, 0.8f, 1}},
    };
    if (palette_ == MinimapPalette::Default || item.kind() == MinimapItemKind::Custom)
        return item.iconColor();
    const int set = palette_ == MinimapPalette::RedGreenSafe ? 0 : 1;
    Color c = kSafe[set][static_cast<int>(item.kind())];
    c.a = item.iconColor().a;
    return c;
}

const MinimapItem* MinimapSystem::player() const {
    for (const MinimapItem* item : items_)
        if (item->kind() == MinimapItemKind::Player && item->isShown()) return item;
    return nullptr;
}

MinimapSystem::View MinimapSystem::view(float& up) const {
    const MinimapItem* centre = player();
    Vec3 origin{};
    up = 0; // the heading that points up the map
    if (centre) {
        origin = centre->transform().position();
        if (rotate_) up = headingOf(centre->transform().forward());
    }
    const float rad = up * math::kDeg2Rad;
    return {{origin.x, origin.z}, std::cos(rad), std::sin(rad)};
}

Vec2 MinimapSystem::toMap(Vec2 plan) const {
    float up = 0;
    return view(up).toMap(plan);
}

void MinimapSystem::collect(std::vector<MinimapMark>& out) const {
    out.clear();
    const MinimapItem* centre = player();
    float up = 0;
    const View v = view(up);
    const auto mark = [&](const MinimapItem& item) {
        const Vec3 p = item.transform().position();
        // Turn the ground plane (x east, z north) so the heading `up` points up the map.
        Vec2 offset = v.toMap({p.x, p.z});
        const float far = std::max(std::fabs(offset.x), std::fabs(offset.y));
        const bool outside = far > radius_;
        if (outside && !item.keepsAtEdge()) return;
        if (outside) offset = offset * (radius_ / far);
        out.push_back({&item, offset, offset / radius_,
                       math::repeatAngle(headingOf(item.transform().forward()) - up), outside});
    };
    if (centre) mark(*centre);
    for (const MinimapItem* item : items_)
        if (item != centre && item->isShown()) mark(*item);
}

} // namespace gw
