#pragma once
// The shot-change fade: covers the screen, then moves the cut scene on from the shot it ends (the next
// shot, or the loading panel after the last one).
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"

class camLvl2;

class CameraFadeBoss : public gw::Behaviour {
  public:
    gw::Handle<gw::Image> screenFade;
    gw::Handle<camLvl2> cutsceneCam;

    const char* typeName() const override { return "CameraFadeBoss"; }

    gw::Routine ScreenFadeInOut(float speed);
};
