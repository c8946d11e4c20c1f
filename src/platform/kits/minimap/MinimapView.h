#pragma once
// The minimap on screen: each frame (late, after everything moved) it marks the Shapes widget on its
// object stale, and the widget's first read after that (the screen's draw, the console's `ui`) draws it
// as the square of MinimapSystem's radius around the player, seen from above and turning with the view:
// the scene's ground (MinimapGround), then every marker in its shape and colour, and for a marker kept
// at the edge (an objective beyond the square) an arrow on the rim pointing its way. Headless, nobody
// reads it on most frames, so it is not drawn. Hiding the object hides the map.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/minimap/MinimapSystem.h"

namespace gw {

class Shapes;

class MinimapView : public Behaviour {
  public:
    static constexpr float kBox = 200;    ///< the drawing's view box is kBox x kBox
    static constexpr float kMarkSize = 5; ///< a marker's half size, view-box units
    static constexpr Color kOutside{0.08f, 0.12f, 0.1f, 0.85f};
    static constexpr Color kBorder{0.9f, 0.9f, 0.9f, 0.8f};

    const char* typeName() const override { return "MinimapView"; }

    // Redraws now (a read of the stale drawing calls it; tests call it after moving things).
    void redraw();

  protected:
    void awake() override;
    void lateUpdate() override;

  private:
    Handle<Shapes> shapes_;
    std::vector<MinimapMark> marks_;
};

} // namespace gw
