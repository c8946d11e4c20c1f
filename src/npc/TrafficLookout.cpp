#include "npc/TrafficLookout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace {

constexpr std::uint32_t kPeopleMask = gw::layerBitOf(gw::kPlayerLayer) | gw::layerBitOf(gw::kNpcLayer);
constexpr float kPersonRadius = 0.4f;
constexpr float kSteppingSpeed = 0.2f; // m/s towards the path below which a person is only standing by
constexpr std::size_t kRoomForPeople = 32;

} // namespace

void TrafficLookout::start() {
    agent_ = object().getComponent<gw::NavAgent>();
    if (gw::NavAgent* a = agent_.get()) cruise_ = allowed_ = a->speed();
    // Room for a crowd around the car, so that frames do not allocate.
    near_.reserve(kRoomForPeople);
    seen_.reserve(kRoomForPeople);
    seenNow_.reserve(kRoomForPeople);
}

gw::Vec3 TrafficLookout::lastPositionOf(const gw::Object& who, gw::Vec3 now) const {
    for (const Seen& s : seen_)
        if (s.who.get() == &who) return s.at;
    return now; // first seen: standing, as far as the car can tell
}

void TrafficLookout::update() {
    gw::NavAgent* agent = agent_.get();
    if (!agent || object().compareTag("enemycar")) return;
    sinceLook_ += engine().time().deltaTime;
    // At the crowd's low rate (far off and out of sight) the car moves on its turn only: it looks out
    // just before it, over the time since it last looked.
    if (sinceLook_ <= 0 || !agent->stepsNext()) return;
    const float dt = sinceLook_;

    // The path is the line to the waypoint the car drives to (the route's legs are straight), not where
    // the bonnet points: a car steering round someone keeps them in its path and keeps braking.
    const gw::Transform& t = transform();
    const gw::Vec3 centre = t.position();
    gw::Vec3 forward = agent->destination() - centre;
    forward.y = 0;
    if (forward.length() < 1) forward = {t.forward().x, 0, t.forward().z};
    if (forward.length() < 1e-4f) return;
    forward = forward.normalized();
    const gw::Vec3 right{forward.z, 0, -forward.x};
    const float lane = halfWidth + kPersonRadius + clearance * 0.5f; // a person's centre inside: in the way
    const float reach = (lookAhead + halfLength) * 0.5f;
    gw::Physics::overlapSphere(centre + forward * ((lookAhead - halfLength) * 0.5f), reach + lane,
                               kPeopleMask, near_);

    // The nearest gap to anyone in the path, or about to be, ahead of the bumper (negative: at it). Those
    // beside the flanks or behind are not in the way of a car driving on.
    float gap = INFINITY;
    seenNow_.clear();
    for (gw::Collider* c : near_) {
        if (c->isTrigger()) continue;
        const gw::Object& who = c->object();
        const gw::Vec3 at = c->transform().position();
        seenNow_.push_back({who, at});
        const gw::Vec3 from = at - centre;
        const float ahead = gw::dot(from, forward), side = gw::dot(from, right);
        if (ahead + kPersonRadius < halfLength || ahead > lookAhead) continue;
        bool inTheWay = std::fabs(side) <= lane;
        if (!inTheWay) {
            const gw::Vec3 moved = at - lastPositionOf(who, at);
            const float towards = -gw::dot(moved, right) * (side > 0 ? 1.0f : -1.0f) / dt;
            inTheWay = towards > kSteppingSpeed && (std::fabs(side) - lane) / towards <= stepInSeconds;
        }
        if (inTheWay) gap = std::min(gap, ahead - halfLength - kPersonRadius);
    }
    std::swap(seen_, seenNow_);
    sinceLook_ = 0;

    // Slow enough to come to rest `clearance` short of the gap at the agent's acceleration.
    const float room = std::max(gap - clearance, 0.0f);
    const float stopping = std::sqrt(2 * std::max(agent->acceleration(), 0.1f) * room);
    slowed_ = stopping < cruise_;
    const float wanted = slowed_ ? stopping : cruise_;
    if (wanted != allowed_) {
        allowed_ = wanted;
        agent->setSpeed(allowed_);
    }
}
