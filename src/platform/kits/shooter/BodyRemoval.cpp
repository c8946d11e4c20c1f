/*
 * Marks the body handled, reports it to the NPC registry's hook if one is set, then schedules its
 * destruction; a bodyLifetime of 0 or less schedules none.
 */
#include "platform/kits/shooter/BodyRemoval.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcHooks.h"
#include "platform/kits/shooter/NpcRegistry.h"

namespace gw {

void BodyRemoval::start() {
    handled = true;
    if (Object* manager = engine().find(kNpcRegistryObjectName))
        if (auto* registry = manager->getComponent<NpcRegistry>(); registry && registry->bodyRemovedHook)
            registry->bodyRemovedHook(object());
    if (bodyLifetime > 0) engine().destroy(object(), bodyLifetime);
}

} // namespace gw
