#pragma once
// The information panel's chained animations: the logo and the back button pop in after the menu has
// scaled the card in, and everything leaves in reverse order on Back. Unscaled time throughout.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class InfoPanelHandler : public gw::Behaviour {
  public:
    InfoPanelHandler();
    const char* typeName() const override { return "InfoPanelHandler"; }

    gw::Handle<gw::Object> InfoPanel;
    gw::Handle<gw::Object> LOGO;
    gw::Handle<gw::Object> BackButton;

    void InfoOpen();
    void InfoClose();
};
