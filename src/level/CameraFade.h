#pragma once
// A general overlay fade drawn straight on screen in the GUI pass: a picture over the whole screen whose
// alpha moves towards a target in game time. Nothing starts a fade by itself; until the scene calls
// FadeIn or FadeOut the overlay keeps startAlpha (opaque by default).
#include <cstdint>
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/math/Vector.h"
#include "platform/render/Texture.h"
#include "platform/ui/Gui.h"

class CameraFade : public gw::Behaviour {
  public:
    float startAlpha = 1;
    std::shared_ptr<gw::Texture> fadeTexture; ///< its name is the sprite drawn over the screen
    float fadeDuration = 2;                   ///< seconds, FadeIn() and FadeOut()
    std::int32_t guiDepth = -1000;            ///< lower draws on top
    bool fadeIntoScene = true;
    float currentAlpha = 1;          ///< [Limit: 0..1]
    float currentDuration = 0;       ///< seconds of the running fade
    std::int32_t fadeDirection = -1; ///< -1 towards transparent, 1 towards opaque
    float targetAlpha = 0;
    float alphaDifference = 0; ///< [Limit: 0..1]
    gw::GuiStyle backgroundStyle;
    std::shared_ptr<gw::Texture> dummyTex; ///< 1 x 1 transparent label content, made on the first run
    gw::Color alphaColor;                  ///< tint; its alpha is replaced by currentAlpha when drawn

    CameraFade();
    const char* typeName() const override { return "CameraFade"; }

    void FadeIn();
    void FadeIn(float duration);
    void FadeIn(float duration, float to);
    void FadeOut();
    void FadeOut(float duration);
    void FadeOut(float duration, float to);

  protected:
    void start() override;
    void onGUI() override;

  private:
    // Durations below 0 (or not a number) are refused with an error line and fade at once.
    float checkedDuration(float duration) const;
    // A target that is not a number is refused with an error line (the call changes nothing).
    bool checkedTarget(float to) const;
};
