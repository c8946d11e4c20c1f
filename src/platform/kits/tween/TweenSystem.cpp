/*
 * Starts tweens in a shared pool and steps them once per update. Each tween is given a callback
 * that writes the new value and reports false once its object is gone. The callbacks hold a handle
 * and look the object up on every call, so a tween can outlast its object.
 */
#include "platform/kits/tween/TweenSystem.h"

#include "platform/core/Engine.h"

namespace gw {

Tween TweenSystem::scale(Transform& target, Vec3 to, float duration) {
    return pool_.start(target.object().handleId(), target.localScale(), to, duration,
                       [object = Handle<Object>(target.object())](Vec3 v) {
                           Object* o = object.get();
                           if (!o || o->isDestroyed()) return false;
                           o->transform().setLocalScale(v);
                           return true;
                       });
}

Tween TweenSystem::value(Object& owner, float from, float to, float duration,
                         std::function<void(float)> setter) {
    // The pool interpolates Vec3 values, so the float travels in x, with y and z at 0.
    return pool_.start(owner.handleId(), Vec3(from, 0, 0), Vec3(to, 0, 0), duration,
                       [object = Handle<Object>(owner), setter = std::move(setter)](Vec3 v) {
                           Object* o = object.get();
                           if (!o || o->isDestroyed()) return false;
                           setter(v.x);
                           return true;
                       });
}

int TweenSystem::cancelAll(const Object& owner) { return pool_.cancelAll(owner.handleId()); }

void TweenSystem::afterUpdate(float dt) { pool_.advance(dt, Engine::current().time().unscaledDeltaTime); }

} // namespace gw
