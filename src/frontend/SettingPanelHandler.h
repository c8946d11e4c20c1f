#pragma once
// The settings panel's chained animations: its five small buttons pop in one after another once the
// menu has filled the background, and leave in reverse order before the background empties. Every
// tween runs in unscaled time, so the chains play at full speed whatever the time scale.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class SettingPanelHandler : public gw::Behaviour {
  public:
    SettingPanelHandler();
    const char* typeName() const override { return "SettingPanelHandler"; }

    gw::Handle<gw::Object> SettingPanel;
    gw::Handle<gw::Object> SoundButton;
    gw::Handle<gw::Object> InfoButton;
    gw::Handle<gw::Object> RateUsButton;
    gw::Handle<gw::Object> PrivacyButton;
    gw::Handle<gw::Object> ShareButton;

    void SettingPanelOpen();
    void SettingPanelClose();

  private:
    void setPanelButtonEnabled(bool enabled);
    void closeBackground();
};
