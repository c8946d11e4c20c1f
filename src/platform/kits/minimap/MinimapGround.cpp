/*
 * Collects plan rectangles and registers itself with MinimapSystem on waking, so the ground that
 * woke last is the one drawn.
 */
#include "platform/kits/minimap/MinimapGround.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/kits/minimap/MinimapSystem.h"

namespace gw {

void MinimapGround::add(Vec2 a, Vec2 b, Color color) {
    areas_.push_back(
        {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}, color});
}

void MinimapGround::awake() { engine().system<MinimapSystem>().setGround(this); }

void MinimapGround::onDestroy() {
    // A ground that has since replaced this one stays registered.
    if (auto* map = engine().findSystem<MinimapSystem>(); map && map->ground() == this)
        map->setGround(nullptr);
}

} // namespace gw
