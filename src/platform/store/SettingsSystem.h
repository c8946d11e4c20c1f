#pragma once
// The engine's one settings store. The game reads and writes its keys through gw::settings(); the
// application points it at the data folder once at start-up. Until then it runs in memory.
#include "platform/core/EngineSystem.h"
#include "platform/store/SettingsStore.h"

namespace gw {

class SettingsSystem : public EngineSystem {
  public:
    SettingsStore& store() { return store_; }

  private:
    SettingsStore store_;
};

// The current engine's settings store.
SettingsStore& settings();

} // namespace gw
