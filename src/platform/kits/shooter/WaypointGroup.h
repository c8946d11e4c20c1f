#pragma once
// An ordered list of waypoints an NPC patrols. Slots may be empty (an NPC told to start at an empty
// slot stands watch instead).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace gw {

class Object;

class WaypointGroup : public Component {
  public:
    const char* typeName() const override { return "WaypointGroup"; }

    std::vector<Handle<Object>> wayPoints; ///< in patrol order

    int count() const { return static_cast<int>(wayPoints.size()); }
    // The waypoint in `index` (0-based), or null for an empty or missing slot.
    Object* at(int index) const;
    // The 0-based slot holding `waypoint`, or -1.
    int indexOf(const Object* waypoint) const;
};

} // namespace gw
