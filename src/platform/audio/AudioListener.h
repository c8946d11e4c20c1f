#pragma once
// The ears of the scene: its object's position and facing are the pose 3D sounds are heard from.
// One should be active; with several, the first enabled one is used and a warning is logged.
#include "platform/core/Component.h"

namespace gw {

class AudioSystem;

class AudioListener : public Component {
  public:
    AudioListener() = default;
    ~AudioListener() override;
    const char* typeName() const override { return "AudioListener"; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr; // set while enabled
};

} // namespace gw
