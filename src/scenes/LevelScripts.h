#pragma once
// Scene pieces for the small level scripts: a standalone countdown text, the key pause with its menu, a
// pointer arrow that drops into place, and the player's close-range reaction zone with what arms it
// again.
#include "level/ArrowPointing.h"
#include "level/PauseUnPause.h"
#include "level/PlayerActivities.h"
#include "level/Timer.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"
#include "platform/math/Vector.h"

namespace gw::scenes {

// A countdown text at the top right of `canvas`, starting at minutes:seconds. It fails the level at 0:0
// on its own, whatever the gameplay manager's clock says.
Handle<Timer> buildLevelTimer(Scene& scene, Object& canvas, float minutes, float seconds);

// The back/escape key's pause, with its own "Paused" menu on `canvas` (hidden until the key is pressed).
Handle<PauseUnPause> buildKeyPause(Scene& scene, Object& canvas);

// An arrow hovering at `position` (world) that sinks 1 m into place during its first second of running.
Handle<ArrowPointing> buildArrow(Scene& scene, Object* parent, Vec3 position);

// Where the arrow over a person settles above their feet (metres; its tip is 0.2 m lower, clear of the
// head).
inline constexpr float kArrowOverHead = 2.4f;
// An arrow over `target` (an NPC, its child) that drops into place above its head as the level starts,
// follows it, and goes once it is dead.
Handle<ArrowPointing> buildTargetArrow(Scene& scene, Object& target);

// The close-range zone on the player: enemies entering it within `radius` are struck down; after a
// reaction the zone is armed again `rearmSeconds` of game time after it switched itself off.
Handle<PlayerActivities> buildCloseRangeZone(Scene& scene, Object& player, float radius = 1.2f,
                                             float rearmSeconds = 1.5f);

} // namespace gw::scenes
