#pragma once
// Agents walking a navigation mesh together, steering around each other. The pool is sized once;
// `update` allocates nothing. Agent ids stay valid across disable/enable and warps until removed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector.h"

class dtCrowd;
class dtPathCorridor;
class dtProximityGrid;
struct dtCrowdAgent;

namespace gw {

class NavMesh;

struct NavAgentParams {
    float radius = 0.5f;        ///< metres  [Limit: 0 < value <= the crowd's max radius]
    float height = 2;           ///< metres  [Limit: > 0]
    float speed = 3.5f;         ///< top speed, metres per second  [Limit: >= 0]
    float acceleration = 8;     ///< metres per second squared  [Limit: >= 0]
    float stoppingDistance = 0; ///< arrives this far (along the path) from the destination  [Limit: >= 0]
    // Steers round and keeps apart from the other agents and the avoided body on its way. Off, it walks
    // its path straight; the crowd's collisions still keep it out of them.
    bool avoidsOthers = true;
    // Walks its own path outside the crowd's steering, for people strolling set routes and cars in lanes:
    // it heads for the path's next corner (worked out again near a turn and twice a second), brakes for
    // its destination and slides along walls like any agent, and with `avoidsOthers` keeps apart from
    // anyone close and steps aside for someone in its way. The others steer round it as before. Each of
    // its steps costs the crowd a small fraction of a steered one.
    bool keepsToPath = false;
};

class NavCrowd {
  public:
    // Detour walks its whole pool on every update (twice), so a pool far larger than the scene's crowd
    // costs every frame; a city's people and cars fit many times over.
    static constexpr int defaultCapacity = 128;
    // Arrival tolerance for a stopping distance of 0: Detour slows down close to the goal and
    // would otherwise only approach it.
    static constexpr float arrivalTolerance = 0.1f;

    // `mesh` must outlive the crowd. `maxAgentRadius` also sets how far from the mesh an agent may
    // be placed and still snap onto it (2 x radius across, 1.5 x radius vertically).
    explicit NavCrowd(NavMesh& mesh, int capacity = defaultCapacity, float maxAgentRadius = 2);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // A new enabled agent at `position` (off the mesh it is kept, but never moves). -1 when full.
    int addAgent(Vec3 position, const NavAgentParams& params);
    void removeAgent(int id);

    void setParams(int id, const NavAgentParams& params);
    const NavAgentParams& params(int id) const;

    // Heads for the mesh point nearest `destination` (kept while stopped, moving on resume). False,
    // changing nothing, when the agent is disabled or off the mesh or no mesh is near `destination`.
    // Asked again for the destination it is on its way to along a found path, it keeps that path.
    bool setDestination(int id, Vec3 destination);
    bool hasDestination(int id) const;
    Vec3 destination(int id) const;

    // Stop brakes at the agent's acceleration and keeps the destination; resume heads for it again.
    void setStopped(int id, bool stopped);
    bool isStopped(int id) const;

    // A disabled agent leaves the crowd: it neither moves nor blocks others. Enabling puts it back
    // where it was, heading on for its destination unless stopped or arrived.
    void setEnabled(int id, bool enabled);
    bool isEnabled(int id) const;

    // Moves the agent to `position` at once, dropping its path; true when it lands on the mesh.
    bool warp(int id, Vec3 position);

    bool isOnMesh(int id) const; // enabled and standing on the mesh
    bool hasPath(int id) const;  // following a found path (partial ones too) towards its destination
    bool isPathPartial(int id) const;
    bool pathPending(int id) const; // a destination was set and its path is not found yet
    // Along the path while following one; otherwise the straight distance to the destination
    // (0 without a destination).
    float remainingDistance(int id) const;
    Vec3 position(int id) const;
    Vec3 velocity(int id) const;
    // Both of the above for an agent standing on the mesh (false for any other).
    bool motion(int id, Vec3& position, Vec3& velocity) const;

    int capacity() const { return static_cast<int>(slots_.size()); }
    int agentCount() const { return agentCount_; }

    // A body the agents steer around that is no agent itself (the player): stands where it is put (its
    // feet) moving at `velocity` as far as the agents can tell, the crowd never moves it, and nothing
    // asks it for a path.
    void setAvoidedBody(Vec3 feet, float radius, Vec3 velocity);

    // An agent nobody watches closely (far from the player and out of its sight) may walk at a low
    // rate: it is stepped on one update in `lowRateStride`, by all the time since its last step, and
    // stands where it is in between, still an obstacle the others steer round (moving as it last did).
    // The low-rate agents all take their turn on the same update, so the crowd's own cost of an update
    // (its walks over the pool, the neighbour grid) is paid once for them, and the other updates step the
    // full-rate agents alone. A change takes effect after the turn, so an agent loses no time and counts
    // none twice. Eight: such agents are off screen or tiny, and each step of an agent walking costs the
    // crowd alike whatever its length.
    static constexpr int lowRateStride = 8;
    void setLowRate(int id, bool low);
    bool isLowRate(int id) const; // stepped at the low rate now
    // Walked (if it walks) by the next update: at full rate or on its turn. Asked of every car and its
    // wheels each frame.
    bool stepsNext(int id) const {
        const bool known = id >= 0 && id < capacity() && slots_[static_cast<std::size_t>(id)].used;
        const Slot* s = known ? &slots_[static_cast<std::size_t>(id)] : slot(id);
        return s && (!s->lowRate || turnComesNext());
    }
    // Whether the next update is the low-rate turn, the one that reads what setLowRate asked last.
    bool turnComesNext() const { return updates_ % lowRateStride == 0; }

    // Steps every enabled agent by `dt` seconds (the low-rate ones on their turn) and notes arrivals.
    void update(float dt);

  private:
    struct Slot {
        bool used = false;
        bool enabled = true;
        bool stopped = false;
        bool hasDestination = false;
        bool moving = false;   // heading for the destination (cleared on arrival, warp, stop)
        bool steering = false; // the crowd's steering flags are on (moving and not stopped)
        bool lowRate = false;  // stepped on its turn only
        bool wantLowRate = false;
        float cornersAge = 0; // a path keeper's time since its corners were worked out
        int crowdIndex = -1;  // Detour's index while enabled
        Vec3 position;        // where a disabled agent waits
        Vec3 destination;
        Vec3 asked; // the destination as last asked for, before it was put on the mesh
        NavAgentParams params;
    };

    Slot* slot(int id);
    const Slot* slot(int id) const;
    void enterCrowd(Slot& s);
    void leaveCrowd(Slot& s);
    void setMoving(Slot& s, bool moving); // and the steering flags with it
    bool requestMove(Slot& s);
    // A path keeper's path to polygon `ref` and `target` on it, searched at once (failed: none).
    void planPath(Slot& s, unsigned int ref, const float* target);
    // One step of `dt` of a path keeper, after the crowd's own step (so it sees where the others went).
    void keepToPath(Slot& s, float dt);
    void refreshCorners(Slot& s);
    // The corridor's move to `to` when it ends on the polygon it starts on, most steps: the outcome of
    // movePosition (the point at the polygon's height, the path as it was) without its search of the
    // polygons around. False, changing nothing, for any other step.
    bool stepWithinFirstPolygon(dtPathCorridor& corridor, const float* to) const;
    // `desired` turned aside for the agents near `self` and in its way.
    Vec3 giveWay(const dtCrowdAgent& self, Vec3 desired) const;
    // Calls `visit` with each agent of the neighbour grid within `range` of `self` (across the ground)
    // on its floor.
    void fillGrid(); // every agent where it stands now
    template <class Visit> void forNeighbours(const dtCrowdAgent& self, float range, Visit visit) const;
    float pathLength(const Slot& s) const;
    // One Detour step of `dt` for the agents `stepped` says; the others stand as obstacles meanwhile.
    template <class Stepped> void step(float dt, Stepped stepped);
    // After a step that walked it: arrived (or its path failed), it stops heading for the destination.
    void noteArrival(Slot& s);

    NavMesh& mesh_;
    float maxAgentRadius_;
    dtCrowd* crowd_ = nullptr;
    dtProximityGrid* grid_ = nullptr;     // path keepers' neighbours in a large crowd
    bool gridFilled_ = false;             // for the current step
    static constexpr int smallCrowd = 32; // agents up to which keepers look at everyone instead
    std::vector<Slot> slots_;
    std::vector<int> freeIds_;
    int agentCount_ = 0;
    int avoidedIndex_ = -1;      // Detour's index of the avoided body once it is placed
    std::size_t slotsInUse_ = 0; // no agent at or past this slot was ever added: the arrival walk stops here
    std::uint64_t updates_ = 0;
    float lowRateTime_ = 0;             // the time since the low-rate agents last stepped
    std::vector<dtCrowdAgent*> agents_; // Detour's agents by their index, the avoided body's place too
    dtCrowdAgent* agent(int index) const { return agents_[static_cast<std::size_t>(index)]; }
    std::vector<int> held_; // Detour indices standing out the current step
    // Every agent of the crowd in the current step, by id (the avoided body last): whom keepers in a
    // small crowd look at.
    std::vector<const dtCrowdAgent*> present_;
    std::vector<int> walked_; // agent ids walked by the current step
    // Corner buffers for path lengths, sized to the longest corridor once.
    std::unique_ptr<float[]> cornerVerts_;
    std::unique_ptr<unsigned char[]> cornerFlags_;
    std::unique_ptr<unsigned int[]> cornerPolys_;
    std::unique_ptr<unsigned int[]> pathPolys_; // a path keeper's path search
};

} // namespace gw
