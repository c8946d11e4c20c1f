#pragma once
// Two menu behaviours of the scene's own: the weapon preview, which draws the weapon the item selector
// shows as a picture of its model with its name, and the rewarded-video offer, a button that plays a
// rewarded video and receives its reward as the ads manager's named message.
#include <array>
#include <vector>

#include "frontend/itemSelection.h"
#include "platform/assets/ModelAsset.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace gw::scenes {

// A flat polygon of a weapon's picture seen from its right: x along the barrel, y up (metres).
struct SidePolygon {
    std::array<Vec2, 4> corners{};
    std::size_t count = 0; ///< 3 or 4
    Color colour;
};
// A weapon model's faces turned to its right side, farthest first, shaded by how squarely they face it.
std::vector<SidePolygon> weaponSideView(const ModelAsset& model);

class WeaponPreview : public Behaviour {
  public:
    static constexpr Vec2 kBox{520, 300}; ///< the drawing's view box

    const char* typeName() const override { return "WeaponPreview"; }

    Handle<itemSelection> selector;
    Handle<Shapes> drawing;
    Handle<Text> name;

    // Draws `slot` now (lateUpdate does when the selector's counter changes).
    void show(int slot);

  protected:
    void lateUpdate() override;

  private:
    int shown_ = -1;
};

class RewardedCoins : public Behaviour {
  public:
    static constexpr int kReward = 100;
    static constexpr const char* kMessage = "rewardCoins";

    RewardedCoins();
    const char* typeName() const override { return "RewardedCoins"; }

    Handle<Button> button; ///< pressable while a video has loaded
    Handle<Text> coins;    ///< the menu's coin count

    void watchAd();     ///< the button's handler
    void rewardCoins(); ///< the ads manager's reward message

  protected:
    void start() override;
    void update() override;
};

} // namespace gw::scenes
