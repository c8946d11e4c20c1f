#include "Autoplay.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "common/ProgressKeys.h"
#include "level/GamePlayUI.h"
#include "level/GamePlaymanager.h"
#include "platform/core/Log.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/kits/shooter/Damageable.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Physics.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/UiSystem.h"

namespace gw::app {

namespace {

// How the bot paces itself, in seconds of real time unless said otherwise.
constexpr double kUiPause = 0.3;        // between two presses in the menus (panels animate in)
constexpr double kReadObjective = 1.5;  // the objective panel is read before it is dismissed
constexpr double kReadPanel = 1.0;      // tutorial message, end panels
constexpr double kPerceiveEvery = 0.1;  // a glance around: who is in sight
constexpr double kEnemyListEvery = 1.0; // who is about (the tagged people, filtered by sight)
constexpr double kReplanEvery = 1.0;    // a fresh walk plan
constexpr double kMenuPatience = 60;    // a menu step that changes nothing for this long ends the run
constexpr double kLevelPatience = 900;  // a level that shows no end panel for this long ends the run
constexpr double kRememberSighting = 8; // game seconds a lost target's last place stays worth a visit

constexpr float kTurnRate = 540;    // degrees per second, the fastest flick
constexpr float kTurnGain = 0.35f;  // share of the aim error corrected per frame (the view lags a little)
constexpr float kSightRange = 160;  // metres
constexpr float kAimHoldRange = 12; // aim down the sights beyond this
constexpr float kEngageRange = 40;  // close in on a target farther than this (or the weapon's reach)
constexpr float kCornerReached = 0.8f;
constexpr float kStuckDistance = 0.4f; // moved less than this in kStuckTime while walking: stuck
constexpr double kStuckTime = 1.5;
constexpr int kMaxCorners = 256;
constexpr double kCalmBeforeReload = 3; // no one seen for this long: top the magazine up
// The map is flat: a marker the bot stands under may be on a floor, wall walk or roof above (or below).
// Heights above the feet it tries in turn once it reaches the marker's place without seeing anyone.
constexpr std::array<float, 7> kFloorProbes{3.5f, 4.8f, 8, 9.3f, 12, -3.5f, -8};

float yawOf(Vec3 d) { return std::atan2(d.x, d.z) * math::kRad2Deg; }
float pitchUpOf(Vec3 d) {
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return std::atan2(d.y, flat) * math::kRad2Deg;
}
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
bool shown(const Handle<Object>& o) { return o.get() && o->activeInHierarchy(); }

// The process's resident memory (VmRSS) in kB; empty where /proc does not tell.
std::optional<long> residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return std::nullopt;
}

// Where to put the crosshair on someone: the chest of their body capsule, or above their feet.
Vec3 chestOf(const Object& body) {
    if (const auto* capsule = body.getComponentInChildren<CapsuleCollider>())
        return capsule->transform().transformPoint(capsule->center()) +
               capsule->transform().up() * (capsule->height() * 0.2f);
    if (const auto* collider = body.getComponentInChildren<Collider>())
        return collider->transform().transformPoint(collider->center());
    return body.transform().position() + Vec3{0, 1.3f, 0};
}

struct ShownButton {
    std::string object, handler;
    bool interactable = false;
};

// The buttons on screen, as the `ui` line lists them.
void shownButtons(UiSystem& ui, std::vector<ShownButton>& out) {
    out.clear();
    const nlohmann::json j = nlohmann::json::parse(ui.describe(), nullptr, false);
    if (!j.is_object() || !j.contains("buttons")) return;
    for (const auto& b : j["buttons"])
        out.push_back({b.value("object", ""), b.value("handler", ""), b.value("interactable", false)});
}

const ShownButton* findHandler(const std::vector<ShownButton>& buttons, std::string_view handler) {
    for (const ShownButton& b : buttons)
        if (b.handler == handler) return &b;
    return nullptr;
}

// The player's side of a level: sight, aim, shooting, reloading and walking, fed to the input component
// under the names the keyboard uses.
class Pilot {
  public:
    Pilot(Engine& engine, std::uint64_t seed) : engine_(engine), rng_(seed ^ 0x9e3779b97f4a7c15ull) {
        engine_.input().markAxisPerFrame("Mouse X");
        engine_.input().markAxisPerFrame("Mouse Y");
    }

    void reset() {
        player_.reset();
        enemies_.clear();
        target_.reset();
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
    bool inSight(Vec3 eye, const Object& enemy, Vec3 aimPoint);
    // Some part of the body in sight: `rise` is its height over the chest.
    bool seenPart(Vec3 eye, const Object& enemy, Vec3 chest, float& rise);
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
    std::vector<Handle<Object>> enemies_;
    std::vector<Object*> tagged_;
    std::vector<MinimapMark> marks_;
    Handle<MinimapItem> marker_; // the marker being walked to
    int floorProbe_ = 0;         // 0: its ground; i: kFloorProbes[i - 1] above the feet
    Handle<Object> target_;
    double targetSeenAt_ = -1e9;
    float targetRise_ = 0; // aim this far above the chest (what showed of the body)
    bool hasSighting_ = false;
    Vec3 sighting_;
    double sightingTime_ = 0; // game time
    std::array<Vec3, kMaxCorners> corners_{};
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

bool Pilot::seenPart(Vec3 eye, const Object& enemy, Vec3 chest, float& rise) {
    // Chest first, then the head over a parapet, then the hips under a lintel.
    for (float r : {0.0f, 0.45f, -0.5f}) {
        if (inSight(eye, enemy, chest + Vec3{0, r, 0})) {
            rise = r;
            return true;
        }
    }
    return false;
}

bool Pilot::inSight(Vec3 eye, const Object& enemy, Vec3 aimPoint) {
    const Vec3 to = aimPoint - eye;
    const float d = to.length();
    if (d < 0.01f || d > kSightRange) return false;
    RaycastHit hit;
    if (!Physics::raycast(eye, to / d, d + 0.5f, kPlayerBlockingMask, hit)) return false;
    const Object* seen = hit.object();
    const Damageable* body = seen ? seen->getComponentInParent<Damageable>() : nullptr;
    return body && body == enemy.getComponentInParent<Damageable>();
}

void Pilot::perceive(const Object& eye) {
    const double t = now();
    if (t - enemiesListedAt_ >= kEnemyListEvery) {
        enemiesListedAt_ = t;
        tagged_.clear(); // findAllWithTag appends: last listing's objects may be gone
        engine_.findAllWithTag("Enemy", tagged_);
        enemies_.clear();
        for (Object* o : tagged_)
            enemies_.emplace_back(*o);
    }
    if (t - perceivedAt_ < kPerceiveEvery) return;
    perceivedAt_ = t;
    const Vec3 eyePos = eye.transform().position();
    Object* best = nullptr;
    float bestDistance = INFINITY, bestRise = 0;
    // The one already aimed at stays the choice while in sight (no flicking between two).
    for (const Handle<Object>& h : enemies_) {
        Object* o = h.get();
        if (!o || !o->activeInHierarchy()) continue;
        const Damageable* d = o->getComponentInParent<Damageable>();
        if (!d || d->isDead()) continue;
        const Vec3 chest = chestOf(*o);
        float rise = 0;
        if (!seenPart(eyePos, *o, chest, rise)) continue;
        float dist = distance(eyePos, chest);
        if (o == target_.get()) dist *= 0.5f;
        if (dist < bestDistance) {
            bestDistance = dist;
            best = o;
            bestRise = rise;
        }
    }
    if (best) {
        target_ = *best;
        targetSeenAt_ = t;
        targetRise_ = bestRise;
    }
}

void Pilot::turnTowards(const Object& eye, Vec3 direction) {
    const Vec3 f = eye.transform().forward();
    const float dt = std::max(engine_.time().unscaledDeltaTime, 1.0f / 240);
    const float maxStep = kTurnRate * dt;
    const float yaw =
        math::clamp(math::deltaAngle(yawOf(f), yawOf(direction)) * kTurnGain, -maxStep, maxStep);
    const float pitch = math::clamp((pitchUpOf(direction) - pitchUpOf(f)) * kTurnGain, -maxStep, maxStep);
    const PlayerLook* look = eye.getComponentInParent<PlayerLook>();
    const float sensitivity = look && look->sensitivity > 0 ? look->sensitivity : 1.0f;
    Input& in = engine_.input();
    in.setAxis("Mouse X", yaw / sensitivity);
    in.setAxis("Mouse Y", (look && look->invertY ? -pitch : pitch) / sensitivity);
}

void Pilot::moveAlong(const ShooterPlayer& p, Vec3 worldDirection, bool run) {
    Vec3 d{worldDirection.x, 0, worldDirection.z};
    const float len = d.length();
    Input& in = engine_.input();
    if (len < 1e-4f) {
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", 0);
        in.release("sprint");
        return;
    }
    d = d / len;
    float x = dot(d, p.transform().right()), y = dot(d, p.transform().forward());
    if (now() < sidestepUntil_) { // working round whatever blocks the way
        x = sidestep_;
        y = sidestepForward_;
    }
    in.setAxis("Horizontal", math::clamp(x, -1, 1));
    in.setAxis("Vertical", math::clamp(y, -1, 1));
    if (run && y > 0.7f)
        in.press("sprint");
    else
        in.release("sprint");
}

bool Pilot::plan(Vec3 from, Vec3 goal) {
    cornerCount_ = cornerIndex_ = 0;
    plannedGoal_ = goal;
    plannedAt_ = now();
    const NavSystem* nav = engine_.findSystem<NavSystem>();
    const NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return false;
    NavPathResult r = mesh->findPath(from, goal, corners_);
    if (r.status == NavPathStatus::None) {
        // The goal is off the streets (a marker on a wall top, a point in a building): walk as near as
        // the mesh allows.
        const std::optional<Vec3> near = mesh->nearestPoint(goal, {12, 30, 12});
        if (near) r = mesh->findPath(from, *near, corners_);
    }
    cornerCount_ = r.cornerCount;
    return cornerCount_ > 0;
}

void Pilot::walkTowards(const ShooterPlayer& p, Vec3 goal, bool run) {
    const Vec3 pos = p.transform().position();
    const double t = now();
    if (t - plannedAt_ >= kReplanEvery || flatDistance(goal, plannedGoal_) > 3 || cornerCount_ == 0)
        plan(pos, goal);
    while (cornerIndex_ < cornerCount_ && flatDistance(pos, corners_[cornerIndex_]) < kCornerReached)
        ++cornerIndex_;
    Vec3 aim = cornerCount_ == 0 ? goal : cornerIndex_ < cornerCount_ ? corners_[cornerIndex_] : pos;
    const Vec3 dir = aim - pos;

    // Stuck against something: step aside and hop, then back off as well, then give the goal up.
    if (t - stuckCheckAt_ >= kStuckTime) {
        if (stuckCheckAt_ > -1e8 && flatDistance(pos, stuckFrom_) < kStuckDistance &&
            flatDistance(pos, aim) > kCornerReached) {
            ++stuckCount_;
            sidestep_ = rng_.chance(0.5f) ? 1.0f : -1.0f;
            sidestepForward_ = stuckCount_ == 1 ? 0.3f : -1.0f;
            sidestepUntil_ = t + 0.6 * stuckCount_;
            engine_.input().tap("jump");
            plannedAt_ = -1e9;
            if (stuckCount_ >= 3) {
                goalBlocked_ = true;
                stuckCount_ = 0;
            }
        } else {
            stuckCount_ = 0;
        }
        stuckFrom_ = pos;
        stuckCheckAt_ = t;
    }
    moveAlong(p, dir, run);
}

// Where to go when nobody is in sight: where the last one was seen, the nearest enemy on the minimap,
// the objective marker, or somewhere new in the streets.
bool Pilot::nextGoal(const ShooterPlayer& p, Vec3& goal) {
    const Vec3 pos = p.transform().position();
    const bool blocked = goalBlocked_;
    goalBlocked_ = false;
    if (blocked && hasSighting_)
        hasSighting_ = false;
    else if (blocked)
        hasExplorePoint_ = false; // and a marker's place is tried on its next floor
    if (hasSighting_ && engine_.time().time - sightingTime_ < kRememberSighting &&
        flatDistance(pos, sighting_) > 2) {
        goal = sighting_;
        return true;
    }
    hasSighting_ = false;
    if (MinimapSystem* map = engine_.findSystem<MinimapSystem>()) {
        map->collect(marks_);
        // Map offsets back to the ground: the map turns so the player's heading points up.
        float up = 0;
        if (const MinimapItem* centre = map->player(); centre && map->rotatesWithPlayer())
            up = yawOf(centre->transform().forward());
        const float c = std::cos(up * math::kDeg2Rad), s = std::sin(up * math::kDeg2Rad);
        const Vec3 origin = map->player() ? map->player()->transform().position() : Vec3::zero();
        const MinimapMark* pick = nullptr;
        float pickDistance = INFINITY;
        for (const MinimapMark& m : marks_) {
            const MinimapItemKind kind = m.item->kind();
            if (kind != MinimapItemKind::Enemy && kind != MinimapItemKind::Objective) continue;
            // Enemies come first: an objective counts as farther than any enemy on the map.
            const float d = m.offset.length() + (kind == MinimapItemKind::Objective ? 1e4f : 0);
            if (d < pickDistance) {
                pickDistance = d;
                pick = &m;
            }
        }
        if (pick) {
            const Vec2 o = pick->offset;
            goal = origin + Vec3{o.x * c + o.y * s, 0, -o.x * s + o.y * c};
            goal.y = pos.y;
            if (pick->item != marker_.get()) {
                marker_ = const_cast<MinimapItem*>(pick->item);
                floorProbe_ = 0;
            } else if (blocked) {
                floorProbe_ = (floorProbe_ + 1) % static_cast<int>(kFloorProbes.size() + 1);
            }
            return onAnotherFloor(pos, goal);
        }
    }
    const double t = engine_.time().time;
    if (!hasExplorePoint_ || flatDistance(pos, explorePoint_) < 2 || t - explorePickedAt_ > 25) {
        const NavSystem* nav = engine_.findSystem<NavSystem>();
        const NavMesh* mesh = nav ? nav->mesh() : nullptr;
        if (!mesh) return false;
        const std::optional<Vec3> point = mesh->randomPoint([this] { return rng_.value() * 0.999999f; });
        if (!point) return false;
        explorePoint_ = *point;
        hasExplorePoint_ = true;
        explorePickedAt_ = t;
    }
    goal = explorePoint_;
    return true;
}

bool Pilot::onAnotherFloor(Vec3 pos, Vec3& goal) {
    const NavSystem* nav = engine_.findSystem<NavSystem>();
    const NavMesh* mesh = nav ? nav->mesh() : nullptr;
    const PlayerWalker* walker = player_ ? player_->walker() : nullptr;
    const float feet = pos.y - (walker ? walker->capsuleHeight() * 0.5f : 1.0f);
    const Vec3 ground = goal;
    for (int tries = 0; mesh && tries <= static_cast<int>(kFloorProbes.size()); ++tries) {
        if (floorProbe_ == 0) {
            goal = ground;
        } else {
            const float h = kFloorProbes[static_cast<std::size_t>(floorProbe_ - 1)];
            const std::optional<Vec3> floor =
                mesh->nearestPoint({ground.x, feet + h, ground.z}, {3, 1.2f, 3});
            if (!floor) {
                floorProbe_ = (floorProbe_ + 1) % static_cast<int>(kFloorProbes.size() + 1);
                continue;
            }
            goal = *floor;
        }
        const bool there = flatDistance(pos, goal) < 2.5f && std::fabs(feet - goal.y) < 1.5f;
        if (!there) return true;
        floorProbe_ = (floorProbe_ + 1) % static_cast<int>(kFloorProbes.size() + 1);
    }
    goal = ground;
    return true;
}

void Pilot::handleWeapon(WeaponInventory& inv, bool engaged) {
    Weapon* w = inv.currentWeapon.get();
    if (!w || w->isMelee() || w->reloading) return;
    Input& in = engine_.input();
    if (w->bulletsLeft == 0 && w->ammo == 0) {
        // Dry: take another owned weapon that still has rounds.
        for (int slot = 0; slot < static_cast<int>(inv.weaponOrder.size()); ++slot) {
            const Weapon* other = inv.weaponOrder[static_cast<std::size_t>(slot)].get();
            if (slot != inv.currentSlot && other && inv.ownsSlot(slot) &&
                other->bulletsLeft + other->ammo > 0) {
                in.tap("weapon" + std::to_string(slot + 1));
                return;
            }
        }
        return;
    }
    const bool calm = !engaged && now() - targetSeenAt_ > kCalmBeforeReload;
    if (w->ammo > 0 && (w->bulletsLeft == 0 || (calm && w->bulletsLeft * 2 < w->magazineSize)))
        in.tap("reload");
}

void Pilot::play() {
    ShooterPlayer* p = player();
    if (!p || p->dead) return idle();
    const Object* eye = p->cameraObj.get();
    if (!eye) return idle();
    perceive(*eye);
    Input& in = engine_.input();
    WeaponInventory* inv = p->inventory();
    const double t = now();

    Object* target = target_.get();
    const Damageable* body = target ? target->getComponentInParent<Damageable>() : nullptr;
    const bool engaged = body && !body->isDead() && target->activeInHierarchy() && t - targetSeenAt_ < 0.35;
    if (inv) handleWeapon(*inv, engaged);
    if (!engaged) {
        in.release("aim");
        Vec3 goal;
        if (!nextGoal(*p, goal)) return idle();
        const Vec3 pos = p->transform().position();
        walkTowards(*p, goal, flatDistance(pos, goal) > 10);
        // Look where the feet go, level with the street.
        Vec3 heading = cornerIndex_ < cornerCount_ ? corners_[cornerIndex_] - pos : goal - pos;
        heading.y = 0;
        if (heading.length() > 0.1f) turnTowards(*eye, heading.normalized());
        return;
    }

    const Vec3 eyePos = eye->transform().position();
    const Vec3 chest = chestOf(*target) + Vec3{0, targetRise_, 0};
    const Vec3 toTarget = chest - eyePos;
    const float dist = toTarget.length();
    hasSighting_ = true;
    sighting_ = target->transform().position();
    sightingTime_ = engine_.time().time;
    turnTowards(*eye, toTarget / std::max(dist, 0.01f));

    const Weapon* w = inv ? inv->currentWeapon.get() : nullptr;
    const float reach = w ? std::min(kEngageRange, w->range * 0.6f) : kEngageRange;
    if (dist > reach)
        walkTowards(*p, sighting_, false);
    else
        moveAlong(*p, Vec3::zero(), false);
    if (w && !w->isMelee() && dist > kAimHoldRange)
        in.press("aim");
    else
        in.release("aim");

    // The trigger goes only when the crosshair is on that body (never through a friend).
    RaycastHit hit;
    const float range = w ? w->range : 100;
    if (Physics::raycast(eyePos, eye->transform().forward(), range, kPlayerBlockingMask, hit)) {
        const Object* struck = hit.object();
        if (struck && struck->getComponentInParent<Damageable>() == body) in.tap("fire");
    }
}

} // namespace

std::string AutoplayLevelResult::json() const {
    nlohmann::ordered_json j = {
        {"level", level},         {"won", won},     {"seconds", std::round(seconds * 100) / 100},
        {"clockLeft", clockLeft}, {"kills", kills}, {"shotsFired", shotsFired},
        {"hitsTaken", hitsTaken}, {"coins", coins}};
    if (locked) j["locked"] = true;
    return j.dump();
}

struct Autoplay::State {
    Engine& engine;
    std::vector<int> levels;
    bool loop;
    LineSink sink;
    Pilot pilot;
    std::vector<AutoplayLevelResult> results; ///< of this round
    std::size_t next = 0;                     ///< the level being worked on
    bool finished = false;
    int loops = 0; ///< rounds completed
    // The whole run's tallies, every round's levels in them.
    int levelsPlayed = 0, levelsWon = 0, kills = 0, shots = 0, hits = 0;
    double playSeconds = 0;
    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();

    std::vector<ShownButton> buttons;
    double uiReadyAt = 0;  // real time of the next allowed press
    double progressAt = 0; // real time of the last step forward (the watchdog's mark)
    int scene = -1;
    // Menu choices of this visit to the menu.
    int weaponSteps = 0;
    bool weaponChosen = false;
    bool levelClicked = false;
    // The level being played.
    bool started = false; ///< Next was pressed for it
    Handle<GamePlayUI> hud;
    bool ended = false;
    double panelSince = -1; // real time a panel that waits for a press was first seen
    double playStart = -1;  // game time the objective was dismissed

    State(Engine& e, std::vector<int> l, bool lp, std::uint64_t seed, LineSink s)
        : engine(e), levels(std::move(l)), loop(lp), sink(std::move(s)), pilot(e, seed) {}

    double now() const { return engine.time().realtimeSinceStartup; }
    void stepped() { progressAt = now(); }
    bool press(std::string_view handler) {
        if (now() < uiReadyAt) return false;
        std::string error;
        uiReadyAt = now() + kUiPause;
        if (!engine.system<UiSystem>().pressButton(handler, error)) return false;
        stepped();
        return true;
    }

    void report(const AutoplayLevelResult& r) {
        results.push_back(r);
        ++levelsPlayed;
        levelsWon += r.won ? 1 : 0;
        kills += r.kills;
        shots += r.shotsFired;
        hits += r.hitsTaken;
        playSeconds += r.seconds;
        sink(r.json());
    }
    void menuFrame();
    void levelFrame();
    void beginAttempt(GamePlayUI& ui);
    void endAttempt(bool won);
    void endRound();
    // `cutRound`: the run's limit ends the round under way, which is left out (looping).
    void close(bool cutRound);
    void summary();
};

void Autoplay::State::menuFrame() {
    // Once Next is pressed the loading overlay is up: wait for the level.
    if (now() < uiReadyAt || started) return;
    UiSystem& ui = engine.system<UiSystem>();
    shownButtons(ui, buttons);
    if (findHandler(buttons, "OnClickContinueButton")) { // consent
        press("OnClickContinueButton");
        return;
    }
    if (findHandler(buttons, "yes")) { // the quit question, from a stray back key
        press("no");
        return;
    }
    const int level = levels[next];
    if (findHandler(buttons, "Next")) { // level selection
        if (levelClicked) {
            if (press("Next")) {
                levelClicked = false;
                started = true;
                ended = false;
            }
            return;
        }
        const std::string name = std::to_string(level);
        Object* button = engine.find(name);
        if (!button) return;
        // The lock overlay is the button's first child. Before any progress every button shows its lock
        // and Next starts level 1.
        const Transform& face = button->transform();
        const bool locked = face.childCount() > 0 && face.child(0).object().activeInHierarchy();
        if (locked && level == 1) {
            levelClicked = true;
            return;
        }
        if (locked) {
            Log::warning("autoplay: level " + name + " is locked (win the levels before it first)");
            AutoplayLevelResult r;
            r.level = level;
            r.locked = true;
            r.coins = settings().getInt(kCoins, kCoinsDefault);
            report(r);
            ++next;
            stepped();
            return;
        }
        std::string error;
        uiReadyAt = now() + kUiPause;
        if (ui.click(name, error)) {
            levelClicked = true;
            stepped();
        }
        return;
    }
    if (const ShownButton* select = findHandler(buttons, "goToLevelMenu")) { // weapon selection
        // The strongest weapon unlocked: step right until the confirm button refuses, then back one.
        if (!weaponChosen) {
            if (!select->interactable) {
                if (press("leftSelection")) weaponChosen = true;
            } else if (weaponSteps < 3 && findHandler(buttons, "rightSelection")) {
                if (press("rightSelection")) ++weaponSteps;
            } else {
                weaponChosen = true;
            }
            return;
        }
        if (select->interactable) press("goToLevelMenu");
        return;
    }
    if (findHandler(buttons, "play")) press("play");
}

void Autoplay::State::beginAttempt(GamePlayUI& ui) {
    hud = ui;
    ended = false;
    panelSince = -1;
    playStart = -1;
    pilot.reset();
    stepped();
}

void Autoplay::State::endAttempt(bool won) {
    ended = true;
    panelSince = now();
    stepped();
    pilot.idle();
    AutoplayLevelResult r;
    r.level = levels[next];
    r.won = won;
    r.seconds = playStart >= 0 ? engine.time().time - playStart : 0;
    if (GamePlaymanager* manager = GamePlaymanager::_instance.get()) {
        if (const Text* clock = manager->Timer.get()) r.clockLeft = clock->text();
        if (const Text* kills = manager->deadEnemy.get()) r.kills = std::atoi(kills->text().c_str());
    }
    r.shotsFired = pilot.shotsFired();
    r.hitsTaken = pilot.hitsTaken();
    r.coins = settings().getInt(kCoins, kCoinsDefault);
    report(r);
}

void Autoplay::State::levelFrame() {
    GamePlayUI* ui = GamePlayUI::_instance.get();
    if (!ui) return; // still loading
    if (ui != hud.get()) beginAttempt(*ui);
    pilot.watchHealth();
    if (!ended) {
        if (shown(ui->successPanel))
            endAttempt(true);
        else if (shown(ui->failPanel))
            endAttempt(false);
    }
    if (ended) {
        if (now() - panelSince < kReadPanel) return;
        // The rating prompt can lie over the success panel.
        if (shown(ui->rateUsPanel)) {
            press("no");
        } else if (shown(ui->successPanel) ? press("next")
                                           : shown(ui->failPanel) && press("levelEndMainMenu")) {
            ++next;
            started = false;
        }
        return;
    }
    const Handle<Object>* waiting = shown(ui->objectivPanel)   ? &ui->objectivPanel
                                    : shown(ui->tutorialPanal) ? &ui->tutorialPanal
                                    : shown(ui->pausePanel)    ? &ui->pausePanel
                                    : shown(ui->rateUsPanel)   ? &ui->rateUsPanel
                                                               : nullptr;
    if (waiting) {
        pilot.idle();
        if (panelSince < 0) panelSince = now();
        const bool objective = waiting == &ui->objectivPanel;
        if (now() - panelSince < (objective ? kReadObjective : kReadPanel)) return;
        const char* handler = objective                       ? "skipObjective"
                              : waiting == &ui->tutorialPanal ? "tutorialEnd"
                              : waiting == &ui->pausePanel    ? "resume"
                                                              : "no";
        if (press(handler)) {
            panelSince = -1;
            if (objective) playStart = engine.time().time;
        }
        return;
    }
    panelSince = -1;
    if (engine.time().timeScale <= 0) return pilot.idle(); // a cut scene's freeze
    pilot.play();
}

void Autoplay::State::endRound() {
    ++loops;
    const bool won = std::all_of(results.begin(), results.end(), [](const auto& r) { return r.won; });
    nlohmann::ordered_json j = {{"loop", loops}};
    if (const std::optional<long> kb = residentKb())
        j["rssKb"] = *kb;
    else
        j["rssKb"] = nullptr;
    j["won"] = won;
    j["simulatedSeconds"] = std::round(engine.time().realtimeSinceStartup * 100) / 100;
    sink(j.dump());
    results.clear();
    next = 0;
}

void Autoplay::State::close(bool cutRound) {
    if (finished) return;
    finished = true;
    pilot.idle();
    if (cutRound) next = levels.size();
    // A level cut short counts as lost; levels never reached as not played.
    for (; next < levels.size(); ++next) {
        if (started) { // its line is out already if it ended
            if (!ended) endAttempt(false);
            started = false;
            continue;
        }
        AutoplayLevelResult r;
        r.level = levels[next];
        r.coins = settings().getInt(kCoins, kCoinsDefault);
        report(r);
    }
    summary();
}

void Autoplay::State::summary() {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double simulated = engine.time().realtimeSinceStartup;
    nlohmann::ordered_json j = {{"summary", "autoplay"},
                                {"won", levelsWon},
                                {"levels", levelsPlayed},
                                {"playSeconds", std::round(playSeconds * 100) / 100},
                                {"kills", kills},
                                {"shotsFired", shots},
                                {"hitsTaken", hits},
                                {"coins", settings().getInt(kCoins, kCoinsDefault)},
                                {"simulatedSeconds", std::round(simulated * 100) / 100},
                                {"wallSeconds", std::round(wall * 100) / 100},
                                {"speed", wall > 0 ? std::round(simulated / wall * 10) / 10 : 0.0}};
    if (loop) j["loops"] = loops;
    sink(j.dump());
}

Autoplay::Autoplay(Engine& engine, std::vector<int> levels, bool loop, std::uint64_t seed, LineSink sink)
    : state_(std::make_unique<State>(engine, std::move(levels), loop, seed, std::move(sink))) {}

Autoplay::~Autoplay() = default;

bool Autoplay::beforeFrame() {
    State& s = *state_;
    if (s.finished) return false;
    if (s.next >= s.levels.size()) {
        if (!s.loop) {
            finish();
            return false;
        }
        s.endRound();
    }
    const int scene = s.engine.activeScene().buildIndex();
    if (scene != s.scene) {
        s.scene = scene;
        s.weaponSteps = 0;
        s.weaponChosen = false;
        s.levelClicked = false;
        s.uiReadyAt = s.now() + kUiPause;
        s.stepped();
    }
    if (scene == 2)
        s.levelFrame();
    else
        s.menuFrame();
    // The loading overlay waits on background work (the city's navigation build) as long as it takes.
    const double patience = scene == 2 || s.started ? kLevelPatience : kMenuPatience;
    if (s.now() - s.progressAt > patience) {
        Log::error("autoplay: nothing moved on for " + std::to_string(static_cast<int>(patience)) +
                   " s in scene " + std::to_string(scene) + "; the run ends");
        s.close(false);
        return false;
    }
    return true;
}

void Autoplay::finish() { state_->close(state_->loop); }

bool Autoplay::done() const { return state_->finished; }

bool Autoplay::allWon() const {
    const State& s = *state_;
    if (!s.finished || s.levelsPlayed == 0 || s.levelsWon != s.levelsPlayed) return false;
    return s.loop ? s.loops > 0 : s.levelsPlayed == static_cast<int>(s.levels.size());
}

const std::vector<AutoplayLevelResult>& Autoplay::results() const { return state_->results; }

} // namespace gw::app
