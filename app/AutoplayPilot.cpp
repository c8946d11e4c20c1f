#include "AutoplayPilot.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/shooter/Damageable.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace gw::app {

namespace {

// How the bot paces itself, in seconds of real time unless said otherwise.
constexpr double kPerceiveEvery = 0.1;  // a glance around: who is in sight
constexpr double kEnemyListEvery = 1.0; // who is about (the tagged people, filtered by sight)
constexpr double kReplanEvery = 1.0;    // a fresh walk plan
constexpr double kRememberSighting = 8; // game seconds a lost target's last place stays worth a visit

constexpr float kTurnRate = 540;    // degrees per second, the fastest flick
constexpr float kTurnGain = 0.35f;  // share of the aim error corrected per frame (the view lags a little)
constexpr float kSightRange = 160;  // metres
constexpr float kAimHoldRange = 12; // aim down the sights beyond this
constexpr float kEngageRange = 40;  // close in on a target farther than this (or the weapon's reach)
constexpr float kCornerReached = 0.8f;
constexpr float kStuckDistance = 0.4f; // moved less than this in kStuckTime while walking: stuck
constexpr double kStuckTime = 1.5;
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

// Where to put the crosshair on someone: the chest of their body capsule, or above their feet.
Vec3 chestOf(const Object& body) {
    if (const auto* capsule = body.getComponentInChildren<CapsuleCollider>())
        return capsule->transform().transformPoint(capsule->center()) +
               capsule->transform().up() * (capsule->height() * 0.2f);
    if (const auto* collider = body.getComponentInChildren<Collider>())
        return collider->transform().transformPoint(collider->center());
    return body.transform().position() + Vec3{0, 1.3f, 0};
}

const Object* parentOf(const Object& o) {
    const Transform* parent = o.transform().parent();
    return parent ? &parent->object() : nullptr;
}

// Whether what getComponentInParent<Damageable>() of `hit` finds is `damage`: a hit outside the tree of
// the object that holds it (a wall, mostly) is told by walking up the parents, without a cast.
bool hitsBody(const Object* hit, const Damageable& damage) {
    const auto* component = dynamic_cast<const Component*>(&damage);
    if (!hit || !component) return false;
    const Object& owner = component->object();
    const Object* o = hit;
    while (o && o != &owner)
        o = parentOf(*o);
    if (!o) return false;
    for (o = hit; o != &owner; o = parentOf(*o))
        if (o->getComponent<Damageable>()) return false;
    return owner.getComponent<Damageable>() == &damage;
}

} // namespace

Damageable* AutoplayPilot::DamageRef::of(const Object& body) {
    if (const Component* c = component.get(); c && !c->isDestroyed()) return damage;
    damage = body.getComponentInParent<Damageable>();
    component = damage ? dynamic_cast<Component*>(damage) : nullptr;
    return damage;
}

bool AutoplayPilot::seenPart(Vec3 eye, const Damageable& enemy, Vec3 chest, float& rise) {
    // Chest first, then the head over a parapet, then the hips under a lintel.
    for (float r : {0.0f, 0.45f, -0.5f}) {
        if (inSight(eye, enemy, chest + Vec3{0, r, 0})) {
            rise = r;
            return true;
        }
    }
    return false;
}

bool AutoplayPilot::inSight(Vec3 eye, const Damageable& enemy, Vec3 aimPoint) {
    const Vec3 to = aimPoint - eye;
    const float d = to.length();
    if (d < 0.01f || d > kSightRange) return false;
    RaycastHit hit;
    if (!Physics::raycast(eye, to / d, d + 0.5f, kPlayerBlockingMask, hit)) return false;
    return hitsBody(hit.object(), enemy);
}

void AutoplayPilot::perceive(const Object& eye) {
    const double t = now();
    if (t - enemiesListedAt_ >= kEnemyListEvery) {
        enemiesListedAt_ = t;
        tagged_.clear(); // findAllWithTag appends: last listing's objects may be gone
        engine_.findAllWithTag("Enemy", tagged_);
        enemies_.clear();
        for (Object* o : tagged_)
            enemies_.push_back({*o, {}});
    }
    if (t - perceivedAt_ < kPerceiveEvery) return;
    perceivedAt_ = t;
    const Vec3 eyePos = eye.transform().position();
    // The nearest enemy in sight, the first listed among equally near ones; the one already aimed at
    // counts at half its distance, so it stays the choice while in sight (no flicking between two). The
    // living are looked at nearest first, so the first one seen is the choice and no sight line is
    // cast to anyone farther.
    candidates_.clear();
    for (std::size_t i = 0; i < enemies_.size(); ++i) {
        Enemy& e = enemies_[i];
        Object* o = e.object.get();
        if (!o || !o->activeInHierarchy()) continue;
        const Damageable* d = e.damage.of(*o);
        if (!d || d->isDead()) continue;
        const Vec3 chest = chestOf(*o);
        float dist = distance(eyePos, chest);
        if (o == target_.get()) dist *= 0.5f;
        if (dist < INFINITY) candidates_.push_back({i, d, chest, dist});
    }
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.index < b.index;
    });
    for (const Candidate& c : candidates_) {
        float rise = 0;
        if (!seenPart(eyePos, *c.damage, c.chest, rise)) continue;
        const Enemy& best = enemies_[c.index];
        target_ = best.object;
        targetDamage_ = best.damage;
        targetSeenAt_ = t;
        targetRise_ = rise;
        return;
    }
}

void AutoplayPilot::turnTowards(const Object& eye, Vec3 direction) {
    const Vec3 f = eye.transform().forward();
    const float dt = std::max(engine_.time().unscaledDeltaTime, 1.0f / 240);
    const float maxStep = kTurnRate * dt;
    const float yaw =
        math::clamp(math::deltaAngle(yawOf(f), yawOf(direction)) * kTurnGain, -maxStep, maxStep);
    const float pitch = math::clamp((pitchUpOf(direction) - pitchUpOf(f)) * kTurnGain, -maxStep, maxStep);
    if (lookOf_.get() != &eye || !look_) {
        lookOf_ = eye;
        look_ = eye.getComponentInParent<PlayerLook>();
    }
    const PlayerLook* look = look_.get();
    const float sensitivity = look && look->sensitivity > 0 ? look->sensitivity : 1.0f;
    Input& in = engine_.input();
    in.setAxis("Mouse X", yaw / sensitivity);
    in.setAxis("Mouse Y", (look && look->invertY ? -pitch : pitch) / sensitivity);
}

void AutoplayPilot::moveAlong(const ShooterPlayer& p, Vec3 worldDirection, bool run) {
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

bool AutoplayPilot::plan(Vec3 from, Vec3 goal) {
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

void AutoplayPilot::walkTowards(const ShooterPlayer& p, Vec3 goal, bool run) {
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
bool AutoplayPilot::nextGoal(const ShooterPlayer& p, Vec3& goal) {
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

bool AutoplayPilot::onAnotherFloor(Vec3 pos, Vec3& goal) {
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

void AutoplayPilot::handleWeapon(WeaponInventory& inv, bool engaged) {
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

void AutoplayPilot::play() {
    ShooterPlayer* p = player();
    if (!p || p->dead) return idle();
    const Object* eye = p->cameraObj.get();
    if (!eye) return idle();
    perceive(*eye);
    Input& in = engine_.input();
    WeaponInventory* inv = p->inventory();
    const double t = now();

    Object* target = target_.get();
    const Damageable* body = target ? targetDamage_.of(*target) : nullptr;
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
        if (body && hitsBody(hit.object(), *body)) in.tap("fire");
    }
}

} // namespace gw::app
