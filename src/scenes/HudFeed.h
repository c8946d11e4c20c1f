#pragma once
// What the HUD tells as play goes on, read from the player each frame: the health bar (PlayerHealth's
// fill), a red band on the screen's edge towards the attacker for each hit taken, a mark on the
// crosshair for each hit given (larger and red for a kill), and the current weapon's name with its
// rounds (magazine / reserve). Fades count real time, so they finish behind a near-stopped game too.
#include <array>

#include "level/PlayerHealth.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace gw::scenes {

class HudFeed : public Behaviour {
  public:
    static constexpr float kHurtSeconds = 0.9f;
    static constexpr float kHitSeconds = 0.25f;
    static constexpr float kKillSeconds = 0.6f;
    static constexpr Vec2 kScreen{1280, 720}; ///< the damage edges' view box: the canvas

    const char* typeName() const override { return "HudFeed"; }

    Handle<ShooterPlayer> player;
    Handle<PlayerHealth> health;
    Handle<Shapes> damageEdges; ///< over the whole screen
    Handle<Shapes> hitMarker;   ///< round the crosshair
    Handle<Text> weaponText;

  protected:
    void lateUpdate() override;

  private:
    void drawEdges(double now);
    void drawMarker(double now);
    void showWeapon();

    struct Hurt {
        float bearing = 0; ///< degrees clockwise from straight ahead
        double at = -100;  ///< real time of the hit
    };
    std::array<Hurt, 4> hurts_{};
    std::size_t nextHurt_ = 0;
    int seenTaken_ = 0, seenDealt_ = 0, seenKills_ = 0;
    double markerAt_ = -100;
    bool markerKill_ = false;
    float shownHealth_ = -1;
    const void* shownWeapon_ = nullptr;
    int shownRounds_ = -1, shownReserve_ = -1;
};

} // namespace gw::scenes
