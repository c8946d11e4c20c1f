#pragma once
// Starts a level's opening: the screen fade when the gameplay scene wakes, then the level's opening cut
// scene (levels 2, 3 and 7 only) once the fade has finished.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class fadeStart;

class cutScenesManger : public gw::Behaviour {
  public:
    std::int32_t SelectedLevel = 0;
    std::vector<gw::Handle<gw::Object>> lvlCutsenes; ///< 0: level 2, 1: level 3, 2: level 7
    gw::Handle<fadeStart> fade;

    cutScenesManger();
    const char* typeName() const override { return "cutScenesManger"; }

    void fadestart();
    void loadCutScene();

  protected:
    void awake() override;
    void start() override;
};
