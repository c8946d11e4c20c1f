/*
 * Starts each animation step in the completion callback of the one before, so the steps play
 * strictly in sequence. InfoOpen expects the card to be scaled up already; InfoClose hides the
 * panel last, once the card has shrunk to 0.
 */
#include "frontend/InfoPanelHandler.h"

#include "frontend/MenuSound.h"
#include "frontend/PanelTweens.h"
#include "platform/ui/Panel.h"

namespace {
constexpr float kStepSeconds = 0.25f;
}

InfoPanelHandler::InfoPanelHandler() {
    exposeCall("InfoOpen", &InfoPanelHandler::InfoOpen);
    exposeCall("InfoClose", &InfoPanelHandler::InfoClose);
}

void InfoPanelHandler::InfoOpen() {
    gw::Handle<InfoPanelHandler> self(this);
    popScale(*LOGO, 1, kStepSeconds, gw::Ease::OutBounce,
             [self] { popScale(*self->BackButton, 1, kStepSeconds, gw::Ease::OutBounce, {}); });
}

void InfoPanelHandler::InfoClose() {
    // Captured by the callbacks in place of a raw `this`, since they run after this method has
    // returned.
    gw::Handle<InfoPanelHandler> self(this);
    popScale(*BackButton, 0, kStepSeconds, gw::kDefaultEase, [self] {
        popScale(*self->LOGO, 0, kStepSeconds, gw::kDefaultEase, [self] {
            gw::Object& card = self->InfoPanel->transform().child(0).object();
            popScale(card, 0, kStepSeconds, gw::kDefaultEase,
                     [self] { gw::setPanelShown(*self->InfoPanel, false); });
        });
    });
    playClick();
}
