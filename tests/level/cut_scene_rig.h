#pragma once
// A rig of cut scenes for the level-flow tests, built from the level's own classes in a bare scene
// (the city builds the game's cut scenes in scenes/CityLevels.cpp, tested in tests/scenes):
// - the opening: the full-screen fade, the cut-scene manager and the opening cut scenes of levels 2, 3
//   and 7 (shots joined by the shot-change fade, ending on a loading panel that closes the cut scene);
// - level 1's meeting: the trigger zone at the meeting place, the cut scene that ends in the tutorial;
// - level 6's closing cut scene: shots without fades, the last one completing the level.
// Every shot is a camera drawn over the player's view, with an animation whose single state lasts the
// shot and ends it by calling the shot's hand-over by name.
#include <array>
#include <vector>

#include "level/GamePlaymanager.h"
#include "level/cameraEnd1.h"
#include "level/cutScenesManger.h"
#include "level/fadeStart.h"
#include "level/level1PlayerDetection.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"
#include "platform/math/Vector.h"
#include "platform/ui/Image.h"
#include "scenes/CityKit.h"

namespace gw::test {

// One shot: the camera starts at `from` facing `lookAt` and glides to `to` during `seconds`.
struct ShotSpec {
    Vec3 from, to, lookAt;
    float seconds = 3; ///< [Limit: > 0]
};

struct OpeningCutScenes {
    Handle<cutScenesManger> manager;
    Handle<fadeStart> fade;
    Handle<Image> openingFade;             ///< the opening fade's image
    Handle<Image> shotFade;                ///< the image every shot-change fade covers the screen with
    std::vector<Handle<Object>> cutScenes; ///< inactive roots: levels 2, 3 and 7
};

// `shots[0..2]` are the shots of levels 2, 3 and 7 (each at least one).
OpeningCutScenes buildOpeningCutScenes(Scene& scene, const std::array<std::vector<ShotSpec>, 3>& shots);

struct MeetingCutSceneSetUp {
    Object* parent = nullptr; ///< level 1's content, so the zone is armed in level 1 only
    scenes::Box zone;         ///< the meeting place
    Vec3 playerPosition;      ///< where the player stands while it plays
    ShotSpec shot;
    Handle<Object> companion; ///< hidden with its minimap marker (it must carry a MinimapItem)
    Handle<Object> witness;   ///< shown when the cut scene ends (inactive before)
    scenes::Box playerStop;   ///< a barrier around the meeting place, removed at the end
};

struct MeetingCutScene {
    Handle<level1PlayerDetection> zone;
    Handle<cameraEnd1> end;
    Handle<Object> cutScene;
    Handle<Object> playerStop;
};

MeetingCutScene buildMeetingCutScene(Scene& scene, const MeetingCutSceneSetUp& setUp);

// Level 6's closing cut scene, inactive: the gameplay manager's `lvl6CutScene`. The end of the last shot
// calls the manager's levelCompletee.
Handle<Object> buildClosingCutScene(Scene& scene, const std::vector<ShotSpec>& shots,
                                    Handle<GamePlaymanager> manager);

} // namespace gw::test
