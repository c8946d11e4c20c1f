#pragma once
// Our settings widgets: the main menu's comfort and video panels with the buttons that open them, and
// the caption line of the gameplay HUD.
namespace gw {
class Object;
class Scene;
} // namespace gw

namespace gw::scenes {

// The "ComfortButton" on `titlePanel` and the "ComfortPanel" overlay on `canvas` (closed), driven by a
// ComfortSettingsPanel on its own "ComfortSettings" object. Row buttons are named after their setting
// and direction ("FieldOfViewUp", "FieldOfViewDown"), bound to handlers of the same names.
void buildComfortPanel(Scene& scene, Object& canvas, Object& titlePanel);
// The "VideoButton" on `titlePanel` and the "VideoPanel" overlay on `canvas` (closed), driven by a
// VideoSettingsPanel on its own "VideoSettings" object; rows named as the comfort panel's
// ("FullScreenUp", "VerticalSyncDown").
void buildVideoPanel(Scene& scene, Object& canvas, Object& titlePanel);
// "Captions" at the bottom centre of `canvas` with its "CaptionText".
void buildCaptionLine(Scene& scene, Object& canvas);

} // namespace gw::scenes
