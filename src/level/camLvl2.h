#pragma once
// One shot of a cut scene that ends with a fade: its animation calls endCutScene at the shot's end.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class CameraFadeBoss;

class camLvl2 : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> currentScene;
    gw::Handle<gw::Object> nextScene;
    bool isLast = false;
    gw::Handle<gw::Object> loadingPanel; ///< shown after the last shot
    gw::Handle<CameraFadeBoss> fade;

    camLvl2();
    const char* typeName() const override { return "camLvl2"; }

    void endCutScene();

  protected:
    void onEnable() override;
};
