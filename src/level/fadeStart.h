#pragma once
// The opening fade: covers the screen with `screenFade` when the level opens, then switches itself off
// and tells the cut-scene manager to start the level's opening cut scene.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"

class cutScenesManger;

class fadeStart : public gw::Behaviour {
  public:
    gw::Handle<gw::Image> screenFade;
    gw::Handle<cutScenesManger> levels;

    const char* typeName() const override { return "fadeStart"; }

    gw::Routine ScreenFadeInOut(float speed);

  protected:
    void start() override;
};
