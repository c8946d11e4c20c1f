#pragma once
// One shot of a cut scene that ends without a fade: its animation calls endCutScene at the shot's end.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class levelEndCutscene : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> currentScene;
    gw::Handle<gw::Object> nextScene;
    bool isLast = false;

    levelEndCutscene();
    const char* typeName() const override { return "levelEndCutscene"; }

    void endCutScene();

  protected:
    void onEnable() override;
};
