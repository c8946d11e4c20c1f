/*
 * Chains the button tweens by starting each in the completion callback of the previous one. The
 * button component on SettingPanel is switched on late in the opening chain and off as the first
 * act of closing. Closing ends by emptying the background and then hiding the panel. Five buttons
 * at 0.2 s take about 1 s, and the background adds 0.25 s on the way out.
 */
#include "frontend/SettingPanelHandler.h"

#include "frontend/MenuSound.h"
#include "frontend/PanelTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"

namespace {
constexpr float kButtonSeconds = 0.2f;
constexpr float kBackgroundSeconds = 0.25f;
} // namespace

SettingPanelHandler::SettingPanelHandler() {
    exposeCall("SettingPanelOpen", &SettingPanelHandler::SettingPanelOpen);
    exposeCall("SettingPanelClose", &SettingPanelHandler::SettingPanelClose);
}

void SettingPanelHandler::SettingPanelOpen() {
    gw::Handle<SettingPanelHandler> self(this);
    popScale(*SoundButton, 1, kButtonSeconds, gw::Ease::OutBounce, [self] {
        popScale(*self->InfoButton, 1, kButtonSeconds, gw::Ease::OutBounce, [self] {
            popScale(*self->RateUsButton, 1, kButtonSeconds, gw::Ease::OutBounce, [self] {
                popScale(*self->PrivacyButton, 1, kButtonSeconds, gw::Ease::OutBounce, [self] {
                    popScale(*self->ShareButton, 1, kButtonSeconds, gw::Ease::OutBounce, {});
                    // Runs as the fifth tween starts, not when it ends, so the panel's button
                    // works about 0.8 s after the chain begins.
                    self->setPanelButtonEnabled(true);
                });
            });
        });
    });
}

void SettingPanelHandler::SettingPanelClose() {
    // Done before the first tween, so the panel's button stays off throughout the closing chain.
    setPanelButtonEnabled(false);
    gw::Handle<SettingPanelHandler> self(this);
    popScale(*ShareButton, 0, kButtonSeconds, gw::Ease::OutBounce, [self] {
        popScale(*self->PrivacyButton, 0, kButtonSeconds, gw::Ease::OutBounce, [self] {
            popScale(*self->RateUsButton, 0, kButtonSeconds, gw::Ease::OutBounce, [self] {
                popScale(*self->InfoButton, 0, kButtonSeconds, gw::Ease::OutBounce, [self] {
                    popScale(*self->SoundButton, 0, kButtonSeconds, gw::Ease::OutBounce,
                             [self] { self->closeBackground(); });
                });
            });
        });
    });
    playClick();
}

void SettingPanelHandler::closeBackground() {
    gw::Handle<SettingPanelHandler> self(this);
    // Hiding waits for the fill to reach 0; done any earlier, the emptying would not be seen.
    fillFirstChild(*SettingPanel, 0, kBackgroundSeconds,
                   [self] { gw::setPanelShown(*self->SettingPanel, false); });
}

void SettingPanelHandler::setPanelButtonEnabled(bool enabled) {
    gw::require(SettingPanel->getComponent<gw::Button>()).setEnabled(enabled);
}
