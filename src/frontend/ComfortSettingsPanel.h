#pragma once
// The comfort panel of the main menu, beside the game's own settings panel: one row per comfort
// setting with a "-" and a "+" button around its value. Each press writes the store at once, so the
// setting holds from the next frame and across restarts; on/off rows flip with either button.
#include <array>
#include <string>

#include "common/ComfortKeys.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/ui/Text.h"

class ComfortSettingsPanel : public gw::Behaviour {
  public:
    ComfortSettingsPanel();
    const char* typeName() const override { return "ComfortSettingsPanel"; }

    gw::Handle<gw::Object> ComfortPanel;
    std::array<gw::Handle<gw::Text>, kComfortSettingCount> valueTexts; ///< by ComfortSetting

    void ComfortOpen();
    void ComfortClose();
    // One press of a row's button: direction +1 or -1.
    void step(ComfortSetting setting, int direction);

    // How a value reads on the panel ("100%", "On", "Large", "Red-green safe").
    static std::string valueText(ComfortSetting setting, int value);

  protected:
    void awake() override;

  private:
    void showValues();
};
