#pragma once
// What the minimap draws under its markers: the ground seen from above, as coloured rectangles in
// world plan coordinates (x east, z north, metres), drawn in the order added (later ones on top).
// The scene describes its streets, blocks and landmarks once; the map turns and clips them.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace gw {

struct MinimapArea {
    Vec2 min, max; ///< plan corners: x, and z carried in y
    Color color;
};

class MinimapGround : public Component {
  public:
    const char* typeName() const override { return "MinimapGround"; }

    // A rectangle with its corners in any order.
    void add(Vec2 cornerA, Vec2 cornerB, Color color);
    const std::vector<MinimapArea>& areas() const { return areas_; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    std::vector<MinimapArea> areas_;
};

} // namespace gw
