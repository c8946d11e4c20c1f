#pragma once
// Names the sprite atlases and the choice of the high-definition one. Nothing reads them yet: the
// renderer picks its textures by itself.
#include <string>

#include "platform/core/Behaviour.h"

class LoadAtlas : public gw::Behaviour {
  public:
    const char* typeName() const override { return "LoadAtlas"; }

    std::string sdAtlas = "SD";
    std::string hdAtlas = "HD";
    bool loadHD = true;
};
