#pragma once
// One traffic car on the navigation mesh: it loops the route made of the children of `wpp`, halts while
// a person stays in its trigger volume, queues behind another car while any car is held by a person,
// and drives on towards the same waypoint when a tagged body leaves the volume. Speed, acceleration and
// stopping distance are the settings of the car's NavAgent; the trigger collider sits on the car object.
//
// A car whose route is missing or empty, whose spawnIndex leaves no waypoint, or that has no NavAgent
// logs one error line when it first runs and stays parked (it ignores its volume from then on).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class NavAgent;
}
class WheelRotation;

class NavMeshTrafficAI : public gw::Behaviour {
  public:
    std::vector<gw::Handle<gw::Object>> waypoints; ///< filled from the children of wpp on the first run
    gw::Handle<gw::Object> wpp;                    ///< the route's parent object
    int spawnIndex = 0;                            ///< [Limit: 0 .. waypoint count - 2]
    int nextWayPointIndex = 0;

    const char* typeName() const override { return "NavMeshTrafficAI"; }

    // The class-wide flag: a person is holding some traffic car.
    static bool stopedByCharacter() { return isStopedByCharacter; }
    // Halted by its volume (agent switched off), for the inspector.
    bool halted() const { return halted_; }
    // The car's agent (null before the first run or without one).
    gw::NavAgent* navAgent() const { return agent.get(); }

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void onTriggerStay(gw::Collider& other) override;
    void onTriggerExit(gw::Collider& other) override;
    void onDestroy() override;

  private:
    void ignoreOwnBody();
    void setWheelsEnabled(bool enabled);
    void halt(const gw::Object& by);
    void headFor(int index);

    gw::Handle<gw::NavAgent> agent;
    static inline bool isStopedByCharacter = false;
    // Cars awake in any scene: the flag is cleared when the last one ends, so a scene unloaded while a
    // car was held (no exits reach an unloading scene) does not hold the next scene's traffic.
    static inline int liveCars_ = 0;

    bool routeReady_ = false;
    bool halted_ = false;
    std::vector<WheelRotation*> wheelScratch_; // reused on every stay notification
};
