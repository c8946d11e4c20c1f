#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <DetourProximityGrid.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"

namespace gw {

namespace {

constexpr int maxCorridorPolygons = 256; // Detour's corridor size for crowd agents

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

// `steering`: an agent on its way avoids, keeps apart from and straightens its path around the others;
// one standing (stopped, arrived, without a destination) only stands its ground, which costs the crowd
// far less and looks the same.
dtCrowdAgentParams detourParams(const NavAgentParams& p, bool steering) {
    dtCrowdAgentParams params{};
    params.radius = std::max(p.radius, 0.01f);
    params.height = std::max(p.height, 0.01f);
    params.maxAcceleration = std::max(p.acceleration, 0.0f);
    params.maxSpeed = std::max(p.speed, 0.0f);
    params.collisionQueryRange = params.radius * 12;
    params.pathOptimizationRange = params.radius * 30;
    params.separationWeight = 2;
    params.updateFlags = 0;
    // A path keeper is never stepped by Detour: it only needs to be seen.
    if (steering && !p.keepsToPath) {
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (p.avoidsOthers) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    }
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    return params;
}

// How path keepers walk.
constexpr float cornerRefresh = 0.5f; // seconds between working their corners out on a straight way
constexpr float keptGap = 0.3f;       // metres kept between two people side by side
constexpr float lookAhead = 1.0f;     // seconds ahead a path keeper watches its way for someone in it
constexpr float overlapShare = 0.35f; // of an overlap, taken back each step (half of it, softened)
constexpr int maxNeighbours = 32;

float flatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

} // namespace

NavCrowd::NavCrowd(NavMesh& mesh, int capacity, float maxAgentRadius)
    : mesh_(mesh), maxAgentRadius_(maxAgentRadius) {
    capacity = std::max(capacity, 1);
    crowd_ = dtAllocCrowd();
    // One more than the agents: the avoided body.
    if (!crowd_ || !crowd_->init(capacity + 1, maxAgentRadius, mesh.detourMesh())) {
        Log::error("nav: could not create a crowd of " + std::to_string(capacity) + " agents");
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        capacity = 0;
    } else {
        // Medium-quality adaptive sampling: good avoidance at a cost that scales to a thousand agents.
        dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 2;
        crowd_->setObstacleAvoidanceParams(0, &avoidance);
        // Path keepers' neighbours: every agent of the crowd, by its index, sized as Detour sizes its own.
        grid_ = dtAllocProximityGrid();
        if (!grid_ || !grid_->init((capacity + 1) * 4, maxAgentRadius * 3)) {
            Log::error("nav: could not create the crowd's neighbour grid");
            dtFreeProximityGrid(grid_);
            grid_ = nullptr;
            dtFreeCrowd(crowd_);
            crowd_ = nullptr;
            capacity = 0;
        }
    }
    if (crowd_)
        for (int i = 0; i <= capacity; ++i)
            agents_.push_back(crowd_->getEditableAgent(i));
    slots_.resize(static_cast<std::size_t>(capacity));
    held_.reserve(slots_.size() + 1); // and the avoided body
    present_.reserve(slots_.size() + 1);
    walked_.reserve(slots_.size());
    freeIds_.reserve(slots_.size());
    for (int id = capacity - 1; id >= 0; --id)
        freeIds_.push_back(id);
    cornerVerts_ = std::make_unique<float[]>((maxCorridorPolygons + 2) * 3);
    cornerFlags_ = std::make_unique<unsigned char[]>(maxCorridorPolygons + 2);
    cornerPolys_ = std::make_unique<unsigned int[]>(maxCorridorPolygons + 2);
    pathPolys_ = std::make_unique<unsigned int[]>(maxCorridorPolygons);
}

NavCrowd::~NavCrowd() {
    dtFreeProximityGrid(grid_);
    dtFreeCrowd(crowd_);
}

NavCrowd::Slot* NavCrowd::slot(int id) {
    return const_cast<Slot*>(static_cast<const NavCrowd*>(this)->slot(id));
}

const NavCrowd::Slot* NavCrowd::slot(int id) const {
    if (id >= 0 && id < capacity() && slots_[id].used) return &slots_[id];
    Log::error("nav: no agent with id " + std::to_string(id));
    return nullptr;
}

int NavCrowd::addAgent(Vec3 position, const NavAgentParams& params) {
    if (freeIds_.empty()) {
        Log::error("nav: the crowd is full (" + std::to_string(capacity()) + " agents)");
        return -1;
    }
    const int id = freeIds_.back();
    freeIds_.pop_back();
    slotsInUse_ = std::max(slotsInUse_, static_cast<std::size_t>(id) + 1);
    slots_[id] = Slot{};
    Slot& s = slots_[id];
    s.used = true;
    s.position = position;
    s.params = params;
    enterCrowd(s);
    ++agentCount_;
    return id;
}

void NavCrowd::removeAgent(int id) {
    Slot* s = slot(id);
    if (!s) return;
    leaveCrowd(*s);
    s->used = false;
    freeIds_.push_back(id);
    --agentCount_;
}

void NavCrowd::enterCrowd(Slot& s) {
    const float position[3] = {s.position.x, s.position.y, s.position.z};
    s.steering = s.moving && !s.stopped;
    s.lowRate = false; // its turn's time ran while it was away: it joins the low rate after a step
    const dtCrowdAgentParams params = detourParams(s.params, s.steering);
    s.crowdIndex = crowd_ ? crowd_->addAgent(position, &params) : -1;
}

void NavCrowd::setMoving(Slot& s, bool moving) {
    s.moving = moving;
    const bool steering = moving && !s.stopped;
    if (steering == s.steering || s.crowdIndex < 0) return;
    s.steering = steering;
    const dtCrowdAgentParams detour = detourParams(s.params, steering);
    crowd_->updateAgentParameters(s.crowdIndex, &detour);
}

void NavCrowd::leaveCrowd(Slot& s) {
    if (s.crowdIndex < 0) return;
    s.position = toVec(agent(s.crowdIndex)->npos);
    crowd_->removeAgent(s.crowdIndex);
    s.crowdIndex = -1;
}

void NavCrowd::setParams(int id, const NavAgentParams& params) {
    Slot* s = slot(id);
    if (!s) return;
    const bool newWay = s->params.keepsToPath != params.keepsToPath;
    s->params = params;
    if (s->crowdIndex < 0) return;
    const dtCrowdAgentParams detour = detourParams(params, s->steering);
    crowd_->updateAgentParameters(s->crowdIndex, &detour);
    // The path it follows was found for the other way of walking: look for it again.
    if (newWay && s->steering) requestMove(*s);
}

const NavAgentParams& NavCrowd::params(int id) const {
    static const NavAgentParams none;
    const Slot* s = slot(id);
    return s ? s->params : none;
}

bool NavCrowd::requestMove(Slot& s) {
    const dtCrowdAgent* agent = this->agent(s.crowdIndex);
    if (agent->state == DT_CROWDAGENT_STATE_INVALID) return false;
    const float center[3] = {s.destination.x, s.destination.y, s.destination.z};
    const float half[3] = {NavMesh::defaultSearchExtent.x, NavMesh::defaultSearchExtent.y,
                           NavMesh::defaultSearchExtent.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(
            crowd_->getNavMeshQuery()->findNearestPoly(center, half, &mesh_.detourFilter(), &ref, nearest)) ||
        ref == 0)
        return false;
    s.destination = toVec(nearest);
    if (!s.stopped) {
        if (s.params.keepsToPath)
            planPath(s, ref, nearest);
        else
            crowd_->requestMoveTarget(s.crowdIndex, ref, nearest);
        setMoving(s, true);
    }
    return true;
}

void NavCrowd::planPath(Slot& s, dtPolyRef ref, const float* target) {
    dtCrowdAgent* agent = this->agent(s.crowdIndex);
    dtNavMeshQuery* query = mesh_.detourQuery();
    int count = 0;
    const dtStatus status =
        query->findPath(agent->corridor.getFirstPoly(), ref, agent->npos, target, &mesh_.detourFilter(),
                        pathPolys_.get(), &count, maxCorridorPolygons);
    agent->targetRef = ref;
    dtVcopy(agent->targetPos, target);
    agent->targetReplan = false;
    agent->ncorners = 0;
    s.cornersAge = 0;
    if (dtStatusFailed(status) || count == 0) {
        agent->targetState = DT_CROWDAGENT_TARGET_FAILED;
        return;
    }
    // A path that stops short (no way through, or longer than a corridor holds) heads for the point
    // nearest the target on its last polygon.
    const dtPolyRef last = pathPolys_[static_cast<std::size_t>(count - 1)];
    float goal[3] = {target[0], target[1], target[2]};
    if (last != ref) query->closestPointOnPoly(last, target, goal, nullptr);
    agent->corridor.setCorridor(goal, pathPolys_.get(), count);
    agent->partial = last != ref;
    agent->targetState = DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::setDestination(int id, Vec3 destination) {
    Slot* s = slot(id);
    if (!s || s->crowdIndex < 0) return false;
    // Asked again for the destination it is on its way to (a patrol asks every few tenths of a second):
    // it keeps the path it has.
    if (s->moving && !s->stopped && destination == s->asked &&
        agent(s->crowdIndex)->targetState == DT_CROWDAGENT_TARGET_VALID)
        return true;
    const Vec3 previous = s->destination;
    s->destination = destination;
    if (requestMove(*s)) {
        s->hasDestination = true;
        s->asked = destination;
        return true;
    }
    s->destination = previous;
    return false;
}

bool NavCrowd::hasDestination(int id) const {
    const Slot* s = slot(id);
    return s && s->hasDestination;
}

Vec3 NavCrowd::destination(int id) const {
    const Slot* s = slot(id);
    return s ? s->destination : Vec3{};
}

void NavCrowd::setStopped(int id, bool stopped) {
    Slot* s = slot(id);
    if (!s || s->stopped == stopped) return;
    s->stopped = stopped;
    if (s->crowdIndex < 0) return;
    if (stopped) {
        crowd_->resetMoveTarget(s->crowdIndex);
        setMoving(*s, false);
    } else if (s->hasDestination) {
        requestMove(*s);
    }
}

bool NavCrowd::isStopped(int id) const {
    const Slot* s = slot(id);
    return s && s->stopped;
}

void NavCrowd::setEnabled(int id, bool enabled) {
    Slot* s = slot(id);
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (!enabled) {
        leaveCrowd(*s);
        return;
    }
    enterCrowd(*s);
    if (s->moving && s->crowdIndex >= 0 && !requestMove(*s)) setMoving(*s, false);
}

bool NavCrowd::isEnabled(int id) const {
    const Slot* s = slot(id);
    return s && s->enabled;
}

bool NavCrowd::warp(int id, Vec3 position) {
    Slot* s = slot(id);
    if (!s) return false;
    leaveCrowd(*s);
    s->position = position;
    s->moving = false;
    if (!s->enabled) return mesh_.nearestPoint(position).has_value();
    enterCrowd(*s);
    return isOnMesh(id);
}

bool NavCrowd::isOnMesh(int id) const {
    const Slot* s = slot(id);
    return s && s->crowdIndex >= 0 && agent(s->crowdIndex)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavCrowd::hasPath(int id) const {
    const Slot* s = slot(id);
    return s && s->moving && s->crowdIndex >= 0 &&
           agent(s->crowdIndex)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::isPathPartial(int id) const { return hasPath(id) && agent(slots_[id].crowdIndex)->partial; }

bool NavCrowd::pathPending(int id) const {
    const Slot* s = slot(id);
    if (!s || !s->moving || s->crowdIndex < 0) return false;
    const unsigned char state = agent(s->crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavCrowd::pathLength(const Slot& s) const {
    dtCrowdAgent* agent = this->agent(s.crowdIndex);
    const int count =
        agent->corridor.findCorners(cornerVerts_.get(), cornerFlags_.get(), cornerPolys_.get(),
                                    maxCorridorPolygons + 2, mesh_.detourQuery(), &mesh_.detourFilter());
    float length = 0;
    Vec3 from = toVec(agent->npos);
    for (int i = 0; i < count; ++i) {
        const Vec3 corner = toVec(&cornerVerts_[i * 3]);
        length += distance(from, corner);
        from = corner;
    }
    return length;
}

float NavCrowd::remainingDistance(int id) const {
    const Slot* s = slot(id);
    if (!s || !s->hasDestination) return 0;
    if (hasPath(id)) return pathLength(*s);
    return distance(position(id), s->destination);
}

Vec3 NavCrowd::position(int id) const {
    const Slot* s = slot(id);
    if (!s) return {};
    return s->crowdIndex >= 0 ? toVec(agent(s->crowdIndex)->npos) : s->position;
}

Vec3 NavCrowd::velocity(int id) const {
    const Slot* s = slot(id);
    if (!s || s->crowdIndex < 0) return {};
    return toVec(agent(s->crowdIndex)->vel);
}

bool NavCrowd::motion(int id, Vec3& position, Vec3& velocity) const {
    const Slot* s = slot(id);
    if (!s || s->crowdIndex < 0) return false;
    const dtCrowdAgent* agent = this->agent(s->crowdIndex);
    if (agent->state == DT_CROWDAGENT_STATE_INVALID) return false;
    position = toVec(agent->npos);
    velocity = toVec(agent->vel);
    return true;
}

void NavCrowd::setAvoidedBody(Vec3 feet, float radius, Vec3 velocity) {
    if (!crowd_) return;
    if (avoidedIndex_ < 0) {
        NavAgentParams body;
        body.radius = radius;
        body.speed = body.acceleration = 0;
        const float at[3] = {feet.x, feet.y, feet.z};
        const dtCrowdAgentParams params = detourParams(body, false);
        avoidedIndex_ = crowd_->addAgent(at, &params);
        return;
    }
    dtCrowdAgent* a = agent(avoidedIndex_);
    a->npos[0] = feet.x;
    a->npos[1] = feet.y;
    a->npos[2] = feet.z;
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    for (int i = 0; i < 3; ++i)
        a->vel[i] = a->dvel[i] = a->nvel[i] = v[i];
}

void NavCrowd::setLowRate(int id, bool low) {
    if (Slot* s = slot(id)) s->wantLowRate = low;
}

bool NavCrowd::isLowRate(int id) const {
    const Slot* s = slot(id);
    return s && s->lowRate;
}

void NavCrowd::refreshCorners(Slot& s) {
    dtCrowdAgent* agent = this->agent(s.crowdIndex);
    agent->ncorners =
        agent->corridor.findCorners(agent->cornerVerts, agent->cornerFlags, agent->cornerPolys,
                                    DT_CROWDAGENT_MAX_CORNERS, mesh_.detourQuery(), &mesh_.detourFilter());
    s.cornersAge = 0;
}

void NavCrowd::fillGrid() {
    grid_->clear();
    const auto add = [this](int index) {
        const dtCrowdAgent* a = agent(index);
        const float* p = a->npos;
        const float r = a->params.radius;
        grid_->addItem(static_cast<unsigned short>(index), p[0] - r, p[2] - r, p[0] + r, p[2] + r);
    };
    for (std::size_t i = 0; i < slotsInUse_; ++i)
        if (slots_[i].used && slots_[i].crowdIndex >= 0) add(slots_[i].crowdIndex);
    if (avoidedIndex_ >= 0) add(avoidedIndex_);
}

template <class Visit>
void NavCrowd::forNeighbours(const dtCrowdAgent& self, float range, Visit visit) const {
    const float* p = self.npos;
    const auto consider = [&](const dtCrowdAgent* other) {
        // Left the crowd since the grid was made, or on another floor.
        if (other == &self || !other->active ||
            std::fabs(other->npos[1] - p[1]) >= (self.params.height + other->params.height) * 0.5f)
            return;
        visit(*other);
    };
    if (!gridFilled_) {
        // A small crowd: everyone is looked at.
        for (const dtCrowdAgent* other : present_)
            if (std::fabs(other->npos[0] - p[0]) <= range && std::fabs(other->npos[2] - p[2]) <= range)
                consider(other);
        return;
    }
    unsigned short ids[maxNeighbours];
    const int count =
        grid_->queryItems(p[0] - range, p[2] - range, p[0] + range, p[2] + range, ids, maxNeighbours);
    for (int i = 0; i < count; ++i)
        consider(agent(ids[i]));
}

void NavCrowd::keepToPath(Slot& s, float dt) {
    dtCrowdAgent* agent = this->agent(s.crowdIndex);
    const NavAgentParams& p = s.params;
    Vec3 pos = toVec(agent->npos);
    Vec3 desired;
    if (agent->targetState == DT_CROWDAGENT_TARGET_VALID) {
        s.cornersAge += dt;
        const bool stale = s.cornersAge >= cornerRefresh;
        // A path cut short by the corridor's length is found on from close to its end.
        if (stale && agent->corridor.getLastPoly() != agent->targetRef && agent->corridor.getPathCount() < 10)
            planPath(s, agent->targetRef, agent->targetPos);
        // Near a turn its next corner is worked out on every step, so it rounds the corner as it reaches it.
        const bool nearTurn = agent->ncorners > 0 && !(agent->cornerFlags[0] & DT_STRAIGHTPATH_END) &&
                              flatLength(toVec(agent->cornerVerts) - pos) < p.radius * 2 + p.speed * dt;
        if (agent->ncorners == 0 || stale || nearTurn) refreshCorners(s);
        const Vec3 to = toVec(agent->cornerVerts) - pos;
        const float length = flatLength(to);
        if (agent->ncorners > 0 && length > 1e-4f) {
            // Slows down within twice its radius of the end, as the crowd's agents do.
            float scale = 1;
            const int last = agent->ncorners - 1;
            if (agent->cornerFlags[last] & DT_STRAIGHTPATH_END) {
                const float slow = p.radius * 2;
                scale = std::min(flatLength(toVec(&agent->cornerVerts[last * 3]) - pos), slow) / slow;
            }
            desired = Vec3{to.x, 0, to.z} * (p.speed * scale / length);
        }
        if (p.avoidsOthers) desired = giveWay(*agent, desired);
    } else if (agent->ncorners > 0) {
        agent->corridor.reset(agent->corridor.getFirstPoly(), agent->npos);
        agent->ncorners = 0;
    }

    // Towards the wanted velocity at its acceleration.
    Vec3 velocity = toVec(agent->vel);
    Vec3 change = desired - velocity;
    const float most = std::max(p.acceleration, 0.0f) * dt;
    if (change.length() > most) change = change * (most / change.length());
    velocity = velocity + change;
    if (velocity.length() > 1e-4f)
        pos = pos + velocity * dt;
    else
        velocity = {};
    // Out of anyone it walked into (or who walked into it), a share of the overlap at a time.
    Vec3 push;
    forNeighbours(*agent, p.radius + maxAgentRadius_, [&](const dtCrowdAgent& other) {
        const Vec3 away{pos.x - other.npos[0], 0, pos.z - other.npos[2]};
        const float dist = flatLength(away);
        const float overlap = p.radius + other.params.radius - dist;
        if (overlap > 0 && dist > 1e-4f) push = push + away * (overlap * overlapShare / dist);
    });
    pos = pos + push;
    // Along the mesh, sliding along its edges.
    const float to[3] = {pos.x, pos.y, pos.z};
    if (!stepWithinFirstPolygon(agent->corridor, to))
        agent->corridor.movePosition(to, mesh_.detourQuery(), &mesh_.detourFilter());
    dtVcopy(agent->npos, agent->corridor.getPos());
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    const float d[3] = {desired.x, desired.y, desired.z};
    dtVcopy(agent->vel, v);
    dtVcopy(agent->dvel, d);
    dtVcopy(agent->nvel, d);
}

bool NavCrowd::stepWithinFirstPolygon(dtPathCorridor& corridor, const float* to) const {
    const dtPolyRef ref = corridor.getFirstPoly();
    if (ref == 0 || !dtVisfinite(corridor.getPos())) return false;
    // A path that comes back to its first polygon would be cut short there by the move.
    const dtPolyRef* path = corridor.getPath();
    for (int i = 1; i < corridor.getPathCount(); ++i)
        if (path[i] == ref) return false;
    // The corridor keeps its position in the array getPos() shows; only the move itself writes it.
    float* at = const_cast<float*>(corridor.getPos());
    float height = at[1];
    if (!mesh_.heightOver(ref, to, height)) return false;
    at[0] = to[0];
    at[1] = height;
    at[2] = to[2];
    return true;
}

Vec3 NavCrowd::giveWay(const dtCrowdAgent& self, Vec3 desired) const {
    const float speed = flatLength(desired);
    if (speed < 1e-4f) return desired;
    const Vec3 ahead = desired * (1 / speed);
    const Vec3 right{ahead.z, 0, -ahead.x};
    const float look = std::max(speed * lookAhead, 1.5f);
    const Vec3 pos = toVec(self.npos);
    Vec3 aside;
    forNeighbours(self, look + self.params.radius + maxAgentRadius_, [&](const dtCrowdAgent& other) {
        const Vec3 rel{other.npos[0] - pos.x, 0, other.npos[2] - pos.z};
        const float dist = flatLength(rel);
        if (dist < 1e-4f) return;
        const float clear = self.params.radius + other.params.radius + keptGap;
        // Keeps apart from anyone close.
        if (dist < clear) aside = aside - rel * (speed * (clear - dist) / (clear * dist));
        // Steps aside for someone ahead in its way that it closes on: away from the side they are on
        // (to its right when they are dead ahead, so two meeting head-on pass each other).
        const float along = dot(rel, ahead), side = dot(rel, right);
        const Vec3 theirs{other.vel[0], 0, other.vel[2]};
        const float closing = dot(desired - theirs, rel) / dist;
        if (along > 0 && along < look && std::fabs(side) < clear && closing > 0.1f)
            aside = aside + right * ((side > 0 ? -speed : speed) * (1 - along / look));
    });
    const Vec3 wanted = desired + aside;
    const float length = flatLength(wanted);
    return length > speed ? wanted * (speed / length) : wanted;
}

template <class Stepped> void NavCrowd::step(float dt, Stepped stepped) {
    // Detour steps only walking agents but lets every active one block the others: the ones sitting
    // this step out pass for being on an off-mesh link until it is done. So do the ones at rest (no
    // target, not a whisker of speed left): stepping them would only look for their neighbours and
    // walls and move them nowhere; walkers still steer round them, and no longer shove them.
    // With none of them walking, no path request to serve and nobody on a link, Detour's step would do
    // nothing at all: it is left out.
    held_.clear();
    walked_.clear();
    present_.clear();
    bool detourWork = false, keepersWalk = false;
    for (std::size_t i = 0; i < slotsInUse_; ++i) {
        Slot& s = slots_[i];
        if (!s.used || s.crowdIndex < 0) continue;
        dtCrowdAgent* agent = this->agent(s.crowdIndex);
        present_.push_back(agent);
        if (agent->state != DT_CROWDAGENT_STATE_WALKING) {
            detourWork |= agent->state == DT_CROWDAGENT_STATE_OFFMESH;
            continue;
        }
        const unsigned char target = agent->targetState;
        detourWork |= target == DT_CROWDAGENT_TARGET_REQUESTING ||
                      target == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                      target == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
        const bool atRest = !s.steering && target == DT_CROWDAGENT_TARGET_NONE && agent->vel[0] == 0 &&
                            agent->vel[1] == 0 && agent->vel[2] == 0;
        const bool walks = !atRest && stepped(s);
        if (walks) walked_.push_back(static_cast<int>(i));
        // Path keepers walk after the crowd's step, on their own.
        keepersWalk |= walks && s.params.keepsToPath;
        if (walks && !s.params.keepsToPath) {
            detourWork = true;
            continue;
        }
        agent->state = DT_CROWDAGENT_STATE_OFFMESH;
        held_.push_back(s.crowdIndex);
    }
    if (avoidedIndex_ >= 0) present_.push_back(agent(avoidedIndex_));
    // The avoided body only ever stands where it is put.
    if (avoidedIndex_ >= 0 && agent(avoidedIndex_)->state == DT_CROWDAGENT_STATE_WALKING) {
        agent(avoidedIndex_)->state = DT_CROWDAGENT_STATE_OFFMESH;
        held_.push_back(avoidedIndex_);
    }
    if (detourWork) crowd_->update(dt, nullptr);
    for (int index : held_)
        agent(index)->state = DT_CROWDAGENT_STATE_WALKING;
    // Walking keepers look for their neighbours in the grid, in a large crowd.
    gridFilled_ = keepersWalk && agentCount_ > smallCrowd;
    if (gridFilled_) fillGrid();
    for (int id : walked_) {
        Slot& s = slots_[static_cast<std::size_t>(id)];
        if (s.params.keepsToPath) keepToPath(s, dt);
    }
    // Arrivals are judged on the corners this very step gave: one that sat it out still has the corners
    // of before, which after a new destination lead to the old end.
    for (int id : walked_)
        noteArrival(slots_[static_cast<std::size_t>(id)]);
}

void NavCrowd::noteArrival(Slot& s) {
    if (!s.moving) return;
    const dtCrowdAgent* agent = this->agent(s.crowdIndex);
    if (agent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        setMoving(s, false);
        return;
    }
    if (agent->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    // The crowd's own look-ahead corners reach the end only near it; that is when arrival can happen.
    const int corners = agent->ncorners;
    if (corners > 0 && !(agent->cornerFlags[corners - 1] & DT_STRAIGHTPATH_END)) return;
    float left = 0;
    Vec3 from = toVec(agent->npos);
    for (int i = 0; i < corners; ++i) {
        const Vec3 corner = toVec(&agent->cornerVerts[i * 3]);
        left += distance(from, corner);
        from = corner;
    }
    // Brake early enough to come to rest at the stopping distance rather than past it.
    const float speed = toVec(agent->vel).length();
    const float braking = s.params.acceleration > 0 ? speed * speed / (2 * s.params.acceleration) : 0;
    if (left <= std::max(s.params.stoppingDistance, arrivalTolerance) + braking) {
        crowd_->resetMoveTarget(s.crowdIndex);
        setMoving(s, false);
    }
}

void NavCrowd::update(float dt) {
    if (!crowd_ || agentCount_ == 0) return;
    const bool turn = turnComesNext();
    ++updates_;
    lowRateTime_ += dt;
    step(dt, [](const Slot& s) { return !s.lowRate; });
    if (!turn) return;
    bool anyLow = false;
    for (std::size_t i = 0; i < slotsInUse_; ++i)
        anyLow |= slots_[i].used && slots_[i].lowRate;
    if (anyLow) step(lowRateTime_, [](const Slot& s) { return s.lowRate; });
    lowRateTime_ = 0;
    for (std::size_t i = 0; i < slotsInUse_; ++i)
        slots_[i].lowRate = slots_[i].wantLowRate;
}

} // namespace gw
