#pragma once
// The engine's tweens: UI and object animations that run beside the game (panel buttons popping in,
// a pulsing play button). Stepped after the per-frame calls and routines, on game time or, for tweens
// set to unscaled time, on the frame's real time so they play at full speed at any time scale.
//
//   auto& tweens = Engine::current().system<TweenSystem>();
//   tweens.scale(button.transform(), Vec3(1, 1, 1), 0.2f).setEase(Ease::OutBounce).setUnscaledTime()
//       .setOnComplete([this] { next(); });
//
// Each tween belongs to an object (cancelAll) and ends quietly, without its completion callback,
// once that object is destroyed. Unnamed easing is kDefaultEase (out-quad).
#include <functional>

#include "platform/core/EngineSystem.h"
#include "platform/kits/tween/TweenPool.h"

namespace gw {

class Object;
class Transform;

class TweenSystem : public EngineSystem {
  public:
    // Local scale from its value now to `to`.
    Tween scale(Transform& target, Vec3 to, float duration);
    Tween scale(Transform& target, float uniformTo, float duration) {
        return scale(target, Vec3(uniformTo, uniformTo, uniformTo), duration);
    }
    // Any float of `owner`'s, written through `setter` (a fill amount, an alpha). Storing the setter
    // may allocate once, when the tween starts.
    Tween value(Object& owner, float from, float to, float duration, std::function<void(float)> setter);

    bool cancel(TweenId id) { return pool_.cancel(id); }
    int cancelAll(const Object& owner);
    bool isActive(TweenId id) const { return pool_.isActive(id); }
    int activeCount() const { return pool_.activeCount(); }

    void afterUpdate(float dt) override;

  private:
    TweenPool pool_;
};

} // namespace gw
