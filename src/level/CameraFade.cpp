#include "level/CameraFade.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/MathUtil.h"

CameraFade::CameraFade() {
    // The no-argument forms are the ones a scene or an animation calls by name.
    exposeCall<CameraFade>("FadeIn", &CameraFade::FadeIn);
    exposeCall<CameraFade>("FadeOut", &CameraFade::FadeOut);
}

void CameraFade::start() {
    gw::Log::info("Starting FadeInOut");
    // The overlay is all background: the label's own content is an empty, transparent pixel.
    dummyTex = std::make_shared<gw::Texture>(1, 1);
    dummyTex->setName("dummyTex");
    backgroundStyle.background = fadeTexture ? fadeTexture->name() : std::string();
    currentAlpha = startAlpha;
}

float CameraFade::checkedDuration(float duration) const {
    if (duration >= 0) return duration;
    gw::Log::error("CameraFade on '" + object().name() + "': fade duration " + std::to_string(duration) +
                   " refused; fading at once");
    return 0;
}

bool CameraFade::checkedTarget(float to) const {
    if (!std::isnan(to)) return true;
    gw::Log::error("CameraFade on '" + object().name() + "': a target alpha that is not a number is refused");
    return false;
}

void CameraFade::FadeIn() { FadeIn(fadeDuration, 0); }
void CameraFade::FadeIn(float duration) { FadeIn(duration, 0); }

void CameraFade::FadeIn(float duration, float to) {
    if (!checkedTarget(to)) return;
    currentDuration = checkedDuration(duration);
    targetAlpha = to;
    alphaDifference = gw::math::clamp01(currentAlpha - to);
    fadeDirection = -1;
}

void CameraFade::FadeOut() { FadeOut(fadeDuration, 1); }
void CameraFade::FadeOut(float duration) { FadeOut(duration, 1); }

void CameraFade::FadeOut(float duration, float to) {
    if (!checkedTarget(to)) return;
    currentDuration = checkedDuration(duration);
    targetAlpha = to;
    alphaDifference = gw::math::clamp01(to - currentAlpha);
    fadeDirection = 1;
}

void CameraFade::onGUI() {
    const bool fadingOut = fadeDirection == 1 && currentAlpha < targetAlpha;
    const bool fadingIn = fadeDirection == -1 && currentAlpha > targetAlpha;
    if (fadingOut || fadingIn) {
        const float dt = gw::gameTime().deltaTime;
        // A fade of no duration lands on the first frame that game time moves.
        const float share = currentDuration > 0 ? dt / currentDuration : (dt > 0 ? 1.0f : 0.0f);
        currentAlpha =
            gw::math::clamp01(currentAlpha + alphaDifference * static_cast<float>(fadeDirection) * share);
    }
    if (currentAlpha <= 0) return;
    const gw::Vec2 screen = gw::Gui::screenSize();
    // Depth and tint are the pass's state: put them back for the labels drawn after this one.
    const int depth = gw::Gui::depth();
    const gw::Color tint = gw::Gui::color();
    gw::Gui::setDepth(guiDepth);
    gw::Color colour = alphaColor;
    colour.a = currentAlpha;
    gw::Gui::setColor(colour);
    gw::Gui::label({-10, -10, screen.x + 10, screen.y + 10}, "", backgroundStyle);
    gw::Gui::setDepth(depth);
    gw::Gui::setColor(tint);
}
