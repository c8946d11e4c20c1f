/*
 * Looks the store up in the current engine on each call.
 */
#include "platform/store/SettingsSystem.h"

#include "platform/core/Engine.h"

namespace gw {

SettingsStore& settings() { return Engine::current().system<SettingsSystem>().store(); }

} // namespace gw
