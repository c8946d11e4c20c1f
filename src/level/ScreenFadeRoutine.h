#pragma once
// The image fade shared by the opening fade (fadeStart) and the shot-change fade (CameraFadeBoss):
// the full-screen image is enabled at alpha 0 (its red, green and blue kept), raised by the frame's game
// time x `speed` every frame until it is opaque (the last step may leave it above 1), held for 0.5 s of
// game time, then switched off at once. The caller hands over after it.
#include <string_view>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"

// `fadeName` names the fade in the trace; it must outlive the routine (a literal).
gw::Routine screenFadeInOut(gw::Handle<gw::Image> screenFade, float speed, std::string_view fadeName);
