#pragma once
// The video panel of the main menu, beside the comfort panel: one row per video setting with a "-" and
// a "+" button around its value. Each press writes the store at once; the window applies it from the
// next frame and keeps it across restarts.
#include <array>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/render/VideoSettings.h"
#include "platform/ui/Text.h"

class VideoSettingsPanel : public gw::Behaviour {
  public:
    VideoSettingsPanel();
    const char* typeName() const override { return "VideoSettingsPanel"; }

    gw::Handle<gw::Object> VideoPanel;
    std::array<gw::Handle<gw::Text>, gw::kVideoSettingCount> valueTexts; ///< by VideoSetting

    void VideoOpen();
    void VideoClose();
    // One press of a row's button: direction +1 or -1.
    void step(gw::VideoSetting setting, int direction);

    // How a value reads on the panel ("On", "Off").
    static std::string valueText(gw::VideoSetting setting, int value);

  protected:
    // The window's F11 writes the store too: the rows follow it while the panel is open.
    void update() override;

  private:
    void showValues();
    std::uint64_t shownRevision_ = 0;
};
