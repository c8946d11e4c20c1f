#pragma once
// A simple waypoint walker: its navigation agent cycles through the first four waypoints for ever,
// starting at a random one.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/nav/NavAgent.h"

class EnemyAI : public gw::Behaviour {
  public:
    gw::Handle<gw::NavAgent> agent;             ///< the object's own agent, found on the first run
    std::vector<gw::Handle<gw::Object>> target; ///< the waypoints, at least 4
    std::int32_t currentTarget = 0;             ///< [Limit: 0..3]

    const char* typeName() const override { return "EnemyAI"; }

  protected:
    void start() override;
    void update() override;

  private:
    static constexpr std::int32_t kWaypoints = 4;
    // An element that is missing reads as an unset scene reference.
    gw::Object& waypoint(std::int32_t index) const;
    void goToCurrent();
};
