#pragma once
// The main menu: three panels that replace one another (title, item selection, level selection), the
// exit panel, the loading overlay, the settings and information panels, the sound switches, the links
// and the coin display. Unlocks level buttons from the stored progress, records the chosen level and
// starts it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class Button;
class Text;
} // namespace gw

class MainMenuManager : public gw::Behaviour {
  public:
    MainMenuManager();
    const char* typeName() const override { return "MainMenuManager"; }

    std::vector<gw::Handle<gw::Object>> lockImgs; // entry i belongs to level i + 1
    gw::Handle<gw::Object> itemSelectionPanel;
    gw::Handle<gw::Object> mainMenuPanel;
    gw::Handle<gw::Object> levelSelectionPanel;
    gw::Handle<gw::Object> exitPanel;
    gw::Handle<gw::Object> loading;
    gw::Handle<gw::Object> ph;
    gw::Handle<gw::Object> ch;
    gw::Handle<gw::Object> SettingPanel;
    gw::Handle<gw::Object> InfoPanel;
    gw::Handle<gw::Button> EffectsButton;
    gw::Handle<gw::Button> MusicButton;
    std::string EffectButtonEnable; // sprite names; empty when unset
    std::string EffectButtonDisable;
    std::string MusicButtonEnable;
    std::string MusicButtonDisable;
    gw::Handle<gw::Object> PlayButton;
    gw::Handle<gw::Text> CoinsText;
    bool musicStatus = true;
    bool effectStatus = true;

    void play();
    void goToItems();
    void backItemSelection();
    void selectItem();
    void backLevelSelection();
    void currentLevelNo(gw::Button& button);
    void Next();
    void ExitPanel();
    void yes();
    void no();
    void rateUS();
    void moreAps();
    void gamesPromotion(std::string_view storeLink);
    void OPenPrivayPoicy();
    void removeAds();
    void restore();
    void OnSettingButtonClick();
    void OnInfoPanelClick();
    void EffectsEnable();
    void MusicEnable();

  protected:
    void start() override;
    void update() override;
    void onApplicationQuit() override;

  private:
    void unlockLevels();
    // Shows `on` and hides `off`, as every panel switch of the menu does.
    static void switchPanels(gw::Object& on, gw::Object& off);
};
