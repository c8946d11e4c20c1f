/*
 * Converts between patrol slots and waypoints; a waypoint listed twice gives its first slot.
 */
#include "platform/kits/shooter/WaypointGroup.h"

#include "platform/core/Object.h"

namespace gw {

Object* WaypointGroup::at(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return wayPoints[static_cast<std::size_t>(index)].get();
}

int WaypointGroup::indexOf(const Object* waypoint) const {
    // Without this check, null would match the first empty slot.
    if (!waypoint) return -1;
    for (int i = 0; i < count(); ++i)
        if (wayPoints[static_cast<std::size_t>(i)].get() == waypoint) return i;
    return -1;
}

} // namespace gw
