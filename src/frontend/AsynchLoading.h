#pragma once
// Sits on the main menu's loading overlay: activating the overlay loads the gameplay scene in the
// background. The overlay's partly filled image (if any) shows how far the load has come.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class Image;
}

class AsynchLoading : public gw::Behaviour {
  public:
    const char* typeName() const override { return "AsynchLoading"; }

    std::int32_t SelectedLevel = 0;

  protected:
    void awake() override;
    void start() override;

  private:
    gw::Routine load();

    gw::Handle<gw::Image> progressBar_;
};
