#pragma once
// The minimap: a square of a given radius (metres) around the player, seen from above, for the window
// build to draw. Map coordinates are metres from the player: x to the right, y up the map. With
// rotation on, the player's heading points up the map; otherwise north (+Z) does.
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vector.h"

namespace gw {

class MinimapGround;
class MinimapItem;
enum class MinimapItemKind;

// Colour sets for the markers. Default uses each item's own colour; the two safe palettes colour by
// kind with hues that stay apart for red-green and for blue-yellow colour blindness (custom markers
// keep their own colour under every palette). Shapes tell the kinds apart under any palette.
enum class MinimapPalette { Default, RedGreenSafe, BlueYellowSafe };
inline constexpr int kMinimapPaletteCount = 3;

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

    MinimapPalette palette() const { return palette_; }
    void setPalette(MinimapPalette palette) { palette_ = palette; }
    // The colour the marker is drawn in under the current palette.
    Color colorOf(const MinimapItem& item) const;

    // The shown player marker, the first in wake order; null when there is none (then the map is
    // centred on the world origin, north up).
    const MinimapItem* player() const;
    // Every shown marker inside the square (and the ones kept at its edge), the player's first, into a
    // buffer the caller reuses.
    void collect(std::vector<MinimapMark>& out) const;
    // Where a plan point (x east, z in y) lies on the map now: metres from the centre, x right, y up.
    Vec2 toMap(Vec2 plan) const;
    // The same for many points: the map's centre and turn as they are now, worked out once.
    struct View {
        Vec2 origin;    ///< plan point at the centre
        float cos, sin; ///< of the heading that points up the map
        Vec2 toMap(Vec2 plan) const {
            const float dx = plan.x - origin.x, dz = plan.y - origin.y;
            return {dx * cos - dz * sin, dx * sin + dz * cos};
        }
    };
    View currentView() const {
        float up = 0;
        return view(up);
    }

    // The ground drawn under the markers (the scene's one MinimapGround); null when there is none.
    const MinimapGround* ground() const { return ground_; }
    void setGround(const MinimapGround* ground) { ground_ = ground; }

    // For MinimapItem.
    void add(MinimapItem& item);
    void remove(MinimapItem& item);

  private:
    View view(float& up) const;

    std::vector<MinimapItem*> items_; ///< in the order they woke
    const MinimapGround* ground_ = nullptr;
    float radius_ = kDefaultRadius;
    bool rotate_ = true;
    MinimapPalette palette_ = MinimapPalette::Default;
};

} // namespace gw
