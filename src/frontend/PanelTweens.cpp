/*
 * Starts tweens on the current engine's tween system and returns without waiting for them. Work
 * that must follow an animation therefore belongs in the completion callback.
 */
#include "frontend/PanelTweens.h"

#include "platform/core/Engine.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/ui/Image.h"

void popScale(gw::Object& target, float to, float seconds, gw::Ease ease, std::function<void()> onComplete) {
    gw::Tween tween = gw::Engine::current()
                          .system<gw::TweenSystem>()
                          .scale(target.transform(), to, seconds)
                          .setEase(ease)
                          .setUnscaledTime();
    // Calling an empty std::function throws, so an empty one is not registered.
    if (onComplete) tween.setOnComplete(std::move(onComplete));
}

void fillFirstChild(gw::Object& panel, float to, float seconds, std::function<void()> onComplete) {
    gw::Object& background = panel.transform().child(0).object();
    gw::Image& image = gw::require(background.getComponent<gw::Image>());
    // Begins at the present fill amount: an image at 0.4 sent to 1 covers only the remaining 0.6.
    gw::Tween tween = gw::Engine::current()
                          .system<gw::TweenSystem>()
                          .value(background, image.fillAmount(), to, seconds,
                                 [image = gw::Handle<gw::Image>(image)](float v) {
                                     // The image may be gone before the tween ends, so the handle
                                     // is checked at each step.
                                     if (gw::Image* i = image.get()) i->setFillAmount(v);
                                 })
                          .setUnscaledTime();
    if (onComplete) tween.setOnComplete(std::move(onComplete));
}
