#pragma once
// The bot's hands and eyes inside a level (the run driver, Autoplay, tells it when to play): it looks
// for enemies it has a clear line to, aims, shoots, reloads and walks the streets on the navigation mesh,
// all through the player's input component.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Random.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/kits/shooter/Damageable.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/math/Vector.h"

namespace gw::app {

inline constexpr int kPilotMaxCorners = 256; ///< corners of one walk plan

// The player's side of a level: sight, aim, shooting, reloading and walking, fed to the input component
// under the names the keyboard uses.
class AutoplayPilot {
  public:
    AutoplayPilot(Engine& engine, std::uint64_t seed) : engine_(engine), rng_(seed ^ 0x9e3779b97f4a7c15ull) {
        engine_.input().markAxisPerFrame("Mouse X");
        engine_.input().markAxisPerFrame("Mouse Y");
    }

    void reset() {
        player_.reset();
        enemies_.clear();
        target_.reset();
        targetDamage_ = {};
        lookOf_.reset();
        look_.reset();
        hasSighting_ = false;
        cornerCount_ = cornerIndex_ = 0;
        hasExplorePoint_ = false;
        marker_.reset();
        floorProbe_ = 0;
        enemiesListedAt_ = perceivedAt_ = plannedAt_ = -1e9;
        stuckCheckAt_ = -1e9;
        sidestepUntil_ = -1e9;
        stuckCount_ = 0;
        goalBlocked_ = false;
        hitsTaken_ = 0;
        lastDamageTime_ = -1e9f;
    }

    // Hands off the controls (a panel covers the game, a cut scene runs).
    void idle() {
        Input& in = engine_.input();
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", 0);
        in.release("aim");
        in.release("sprint");
    }

    // Counts blows taken; runs every frame of a level, panels or not.
    void watchHealth() {
        const ShooterPlayer* p = player();
        if (p && p->lastDamageTime != lastDamageTime_) {
            if (lastDamageTime_ > -1e8f) ++hitsTaken_;
            lastDamageTime_ = p->lastDamageTime;
        }
    }

    void play();
    // A cut scene holds the player: nothing the bot presses reaches it.
    bool playerHeld() {
        const ShooterPlayer* p = player();
        const PlayerInput* input = p ? p->object().getComponent<PlayerInput>() : nullptr;
        return input && input->held;
    }

    int hitsTaken() const { return hitsTaken_; }
    int shotsFired() {
        int shots = 0;
        if (const ShooterPlayer* p = player())
            if (const WeaponInventory* inv = p->inventory())
                for (const Handle<Weapon>& w : inv->weaponOrder)
                    if (w) shots += w->shotsFired;
        return shots;
    }

  private:
    // Where a body takes its damage: what getComponentInParent<Damageable>() of the body's object finds,
    // looked up again only once that component is destroyed.
    struct DamageRef {
        Handle<Component> component; // the component behind `damage`
        Damageable* damage = nullptr;
        Damageable* of(const Object& body);
    };
    struct Enemy {
        Handle<Object> object;
        DamageRef damage;
    };

    ShooterPlayer* player() {
        if (!player_) {
            if (ShooterPlayer* p = engine_.findObjectOfType<ShooterPlayer>()) {
                player_ = *p;
                lastDamageTime_ = p->lastDamageTime;
            }
        }
        return player_.get();
    }
    void perceive(const Object& eye);
    bool inSight(Vec3 eye, const Damageable& enemy, Vec3 aimPoint);
    // Some part of the body in sight: `rise` is its height over the chest.
    bool seenPart(Vec3 eye, const Damageable& enemy, Vec3 chest, float& rise);
    void turnTowards(const Object& eye, Vec3 direction);
    void walkTowards(const ShooterPlayer& p, Vec3 goal, bool run);
    void moveAlong(const ShooterPlayer& p, Vec3 worldDirection, bool run);
    bool plan(Vec3 from, Vec3 goal);
    bool nextGoal(const ShooterPlayer& p, Vec3& goal);
    // Lifts a minimap goal (ground height) to the floor the bot tries next at that place.
    bool onAnotherFloor(Vec3 pos, Vec3& goal);
    void handleWeapon(WeaponInventory& inv, bool engaged);
    double now() const { return engine_.time().realtimeSinceStartup; }

    Engine& engine_;
    Random rng_;
    Handle<ShooterPlayer> player_;
    std::vector<Enemy> enemies_;
    struct Candidate {     // a living enemy at one glance
        std::size_t index; // in enemies_
        const Damageable* damage;
        Vec3 chest;
        float distance; // halved for the current target
    };
    std::vector<Candidate> candidates_;
    std::vector<Object*> tagged_;
    std::vector<MinimapMark> marks_;
    Handle<MinimapItem> marker_; // the marker being walked to
    int floorProbe_ = 0;         // 0: its ground; i: kFloorProbes[i - 1] above the feet
    Handle<Object> target_;
    DamageRef targetDamage_;
    Handle<const Object> lookOf_; // the eye `look_` was found from
    Handle<PlayerLook> look_;
    double targetSeenAt_ = -1e9;
    float targetRise_ = 0; // aim this far above the chest (what showed of the body)
    bool hasSighting_ = false;
    Vec3 sighting_;
    double sightingTime_ = 0; // game time
    std::array<Vec3, kPilotMaxCorners> corners_{};
    int cornerCount_ = 0, cornerIndex_ = 0;
    Vec3 plannedGoal_;
    bool hasExplorePoint_ = false;
    Vec3 explorePoint_;
    double explorePickedAt_ = 0;
    double enemiesListedAt_ = -1e9, perceivedAt_ = -1e9, plannedAt_ = -1e9;
    Vec3 stuckFrom_;
    double stuckCheckAt_ = -1e9, sidestepUntil_ = -1e9;
    float sidestep_ = 1, sidestepForward_ = 0.3f;
    int stuckCount_ = 0;
    bool goalBlocked_ = false; // the walk to the current goal got nowhere: choose another
    int hitsTaken_ = 0;
    float lastDamageTime_ = -1e9f;
};

} // namespace gw::app
