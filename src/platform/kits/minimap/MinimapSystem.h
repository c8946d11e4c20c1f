#pragma once
// The minimap: a square of a given radius (metres) around the player, seen from above, for the window
// build to draw. Map coordinates are metres from the player: x to the right, y up the map. With
// rotation on, the player's heading points up the map; otherwise north (+Z) does.
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vector.h"

namespace gw {

class MinimapItem;
enum class MinimapItemKind;

struct MinimapMark {
    const MinimapItem* item = nullptr;
    Vec2 offset;         ///< metres from the player on the map (x right, y up the map)
    Vec2 normalized;     ///< offset / radius: -1..1 inside the square
    float heading = 0;   ///< the item's facing, degrees clockwise from up the map
    bool atEdge = false; ///< pinned to the border (it lies farther away)
};

class MinimapSystem : public EngineSystem {
  public:
    static constexpr float kDefaultRadius = 60;

    float radius() const { return radius_; }
    void setRadius(float metres); ///< [Limit: > 0] other values are refused with an error line
    bool rotatesWithPlayer() const { return rotate_; }
    void setRotatesWithPlayer(bool rotate) { rotate_ = rotate; }

    // The shown player marker, the first in wake order; null when there is none (then the map is
    // centred on the world origin, north up).
    const MinimapItem* player() const;
    // Every shown marker inside the square (and the ones kept at its edge), the player's first, into a
    // buffer the caller reuses.
    void collect(std::vector<MinimapMark>& out) const;

    // For MinimapItem.
    void add(MinimapItem& item);
    void remove(MinimapItem& item);

  private:
    std::vector<MinimapItem*> items_; ///< in the order they woke
    float radius_ = kDefaultRadius;
    bool rotate_ = true;
};

} // namespace gw
