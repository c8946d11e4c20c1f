#pragma once
// The two tweens the menu panels are animated with, both in unscaled time. A completion callback may
// be empty.
#include <functional>

#include "platform/kits/tween/Easing.h"

namespace gw {
class Object;
}

// A uniform scale of `target` to `to`.
void popScale(gw::Object& target, float to, float seconds, gw::Ease ease, std::function<void()> onComplete);
// The fill amount of the image on `panel`'s first child to `to` (default easing).
void fillFirstChild(gw::Object& panel, float to, float seconds, std::function<void()> onComplete);
