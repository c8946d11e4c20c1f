#pragma once
// The gameplay scene's heads-up display: one canvas with the playing HUD (the clock panel, the pause
// button, the kill counter, the minimap frame, health, weapon, the on-screen player controls: hidden
// while a cut scene holds the view), the caption line and the six panels of GamePlayUI with their
// buttons bound to its handlers. The city scene and the level-flow tests build it the same way.
#include <vector>

#include "level/CutSceneHold.h"
#include "level/GamePlayUI.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace gw::scenes {

class HudFeed;

// What the managers of the level flow are wired to.
struct GameplayHud {
    Handle<GamePlayUI> ui;
    Handle<Object> canvas;
    Handle<Text> timerText;     ///< the clock (the manager's `Timer`), on the `timer` object
    Handle<Text> deadEnemy;     ///< the kill count
    Handle<Text> limitText;     ///< the quota, "4/"
    Handle<Object> limitShow;   ///< the kill-counter group
    Handle<Object> minimap;     ///< the minimap frame (the manager's `minimapTarget`)
    Handle<Text> objectiveText; ///< typed by UITextTypeWriter
    std::vector<Handle<Object>> playerControls;
    Handle<HudFeed> feed;      ///< its player is set once the player exists
    Handle<CutSceneHold> hold; ///< its player is set once the player exists
};

GameplayHud buildGameplayHud(Scene& scene);

} // namespace gw::scenes
