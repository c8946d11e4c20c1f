#pragma once
// While any cut-scene shot is on screen the player is held (it reads no input, and soldiers hold their
// fire at it: see PlayerInput::held) and the playing HUD (clock, health, minimap, weapon, pause button,
// kill counter, on-screen controls) is hidden; both come back when the last shot goes. The panels
// with buttons are not part of the playing HUD and stay as the level flow leaves them. The level clock
// is not touched: it runs on through opening cut scenes as it does in play.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class PlayerInput;
}
class CutSceneShot;

class CutSceneHold : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> playHud;     ///< hidden while a shot is on screen
    gw::Handle<gw::PlayerInput> player; ///< held while a shot is on screen

    const char* typeName() const override { return "CutSceneHold"; }
    bool holding() const { return holding_; }

  protected:
    void start() override;
    void update() override;

  private:
    std::vector<gw::Handle<CutSceneShot>> shots_; // every shot of the scene, found on the first run
    bool holding_ = false;
};
