#pragma once
// Where someone watches the crowd from: the player's camera, a cut scene's shot. Agents close to a
// focus or in its sight walk at the crowd's full rate; the rest, with a focus anywhere in the scene,
// walk at its low rate (NavCrowd::setLowRate). A scene without a focus steps everyone at full rate.
#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace gw {

class NavSystem;

class NavFocus : public Component {
  public:
    float nearRadius = 25;     ///< metres: all round  [Limit: >= 0]
    float sightRange = 150;    ///< metres: ahead, within the sight angle  [Limit: >= 0]
    float sightHalfAngle = 65; ///< degrees either side of the object's forward, across the ground

    // Whether an agent standing at `position` is close or in sight.
    bool watches(Vec3 position) const;

    const char* typeName() const override { return "NavFocus"; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    NavSystem* system_ = nullptr; // set while registered
};

} // namespace gw
