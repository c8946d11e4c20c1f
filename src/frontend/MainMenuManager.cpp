/*
 * Drives the main menu by showing and hiding panels and by passing state through the settings
 * store. At start it reads the coins, the progress and a one-shot flag that can skip the title;
 * later the level buttons and Next write the chosen level back. `ph` holds the marker now showing,
 * which unlockLevels sets first and currentLevelNo then moves from button to button. The settings
 * and information panels are only opened here: once the opening tween ends, the handler on the
 * panel carries on with its own animation.
 */
#include "frontend/MainMenuManager.h"

#include <algorithm>
#include <array>

#include "ads/AdsManager.h"
#include "ads/UserPreferences.h"
#include "common/GameNumbers.h"
#include "common/ProgressKeys.h"
#include "frontend/FrontendLinks.h"
#include "frontend/InfoPanelHandler.h"
#include "frontend/MenuSound.h"
#include "frontend/PanelTweens.h"
#include "frontend/SettingPanelHandler.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

namespace {
constexpr float kPanelOpenSeconds = 0.25f;

const char* boolText(bool on) { return on ? "True" : "False"; }
} // namespace

MainMenuManager::MainMenuManager() {
    exposeCall("play", &MainMenuManager::play);
    exposeCall("goToItems", &MainMenuManager::goToItems);
    exposeCall("backItemSelection", &MainMenuManager::backItemSelection);
    exposeCall("selectItem", &MainMenuManager::selectItem);
    exposeCall("backLevelSelection", &MainMenuManager::backLevelSelection);
    exposeCall("Next", &MainMenuManager::Next);
    exposeCall("ExitPanel", &MainMenuManager::ExitPanel);
    exposeCall("yes", &MainMenuManager::yes);
    exposeCall("no", &MainMenuManager::no);
    exposeCall("rateUS", &MainMenuManager::rateUS);
    exposeCall("moreAps", &MainMenuManager::moreAps);
    exposeCall("OPenPrivayPoicy", &MainMenuManager::OPenPrivayPoicy);
    exposeCall("removeAds", &MainMenuManager::removeAds);
    exposeCall("restore", &MainMenuManager::restore);
    exposeCall("OnSettingButtonClick", &MainMenuManager::OnSettingButtonClick);
    exposeCall("OnInfoPanelClick", &MainMenuManager::OnInfoPanelClick);
    exposeCall("EffectsEnable", &MainMenuManager::EffectsEnable);
    exposeCall("MusicEnable", &MainMenuManager::MusicEnable);
}

void MainMenuManager::start() {
    engine().system<gw::TweenSystem>().scale(PlayButton->transform(), 0.95f, 0.75f).setPingPong();
    playMenuMusic();
    CoinsText->setText(std::to_string(gw::settings().getInt(kCoins, kCoinsDefault)));
    // Caps the stored progress at the number of levels. This has to come before unlockLevels,
    // which reads the same key.
    if (gw::settings().getInt(kTotalLevels, kTotalLevelsDefault) >= kLevelCount)
        gw::settings().setInt(kTotalLevels, kLevelCount);
    // A stored 1 opens the menu on item selection instead of the title. It is reset straight away,
    // so the next start shows the title again unless the flag is set anew.
    if (gw::settings().getInt(kLevelSelection, kLevelSelectionDefault) == 1) {
        switchPanels(*itemSelectionPanel, *mainMenuPanel);
        gw::settings().setInt(kLevelSelection, 0);
    }
    unlockLevels();
    AdsManager::Instance->ShowBanner();
}

void MainMenuManager::update() {
    gw::Input& input = engine().input();
    // The key is ignored while the exit panel is up, so pressing it again neither closes the panel
    // nor logs a second time.
    if (input.keyDown("escape") && !exitPanel->activeSelf()) {
        gw::setPanelShown(*exitPanel, true);
        gw::Log::info("back key: exit panel");
    }
    // Quits directly, without the question the exit panel asks.
    if (input.keyHeld("menu")) engine().quitApplication();
}

// Puts back to 0 the value that play raises to 1, so the next run begins from 0.
void MainMenuManager::onApplicationQuit() { gw::settings().setInt(kAamda, 0); }

void MainMenuManager::unlockLevels() {
    // Level 1 is open from the start: a fresh profile plays it.
    const int unlocked = std::max(1, gw::settings().getInt(kTotalLevels, kTotalLevelsDefault));
    // Bounded by the overlays present, so the loop cannot index past the list. With 4 stored and
    // 10 overlays, entries 0 to 3 are hidden and levels 1 to 4 are open.
    const int n = std::min<int>(unlocked, static_cast<int>(lockImgs.size()));
    for (int i = 0; i < n; ++i)
        lockImgs[static_cast<std::size_t>(i)]->setActive(false);
    // The level Next would start shows its marker (the one a win stored, or level 1).
    int chosen = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    if (chosen < 1) chosen = 1;
    // A chosen level beyond the open ones gets no marker: with n = 4, a stored 5 returns here. An
    // empty overlay list gives n = 0 and also returns, before the index below is used.
    if (chosen > n) return;
    // The overlay's parent is the level button, whose child 1 is the marker; currentLevelNo relies
    // on the same layout.
    gw::Transform* button = lockImgs[static_cast<std::size_t>(chosen - 1)]->transform().parent();
    if (!button || button->childCount() < 2) return;
    ch = &button->child(1).object();
    ch->setActive(true);
    // Remembered so that the first press on another level button can hide this marker.
    ph = ch;
}

void MainMenuManager::switchPanels(gw::Object& on, gw::Object& off) {
    gw::setPanelShown(on, true);
    gw::setPanelShown(off, false);
}

void MainMenuManager::play() {
    switchPanels(*itemSelectionPanel, *mainMenuPanel);
    playClick();
    // Only a 0 is replaced; another stored value stays as it is.
    if (gw::settings().getInt(kAamda, kAamdaDefault) == 0) gw::settings().setInt(kAamda, 1);
}

void MainMenuManager::goToItems() {
    switchPanels(*itemSelectionPanel, *mainMenuPanel);
    playClick();
}

void MainMenuManager::backItemSelection() {
    switchPanels(*mainMenuPanel, *itemSelectionPanel);
    playClick();
}

// The item selection panel is not hidden here; the level panel opens in addition to it, and
// backLevelSelection later makes item selection the one shown.
void MainMenuManager::selectItem() {
    playClick();
    // Off and on again, so the panel's activation handlers run anew.
    gw::setPanelShown(*levelSelectionPanel, false);
    gw::setPanelShown(*levelSelectionPanel, true);
}

void MainMenuManager::backLevelSelection() {
    switchPanels(*itemSelectionPanel, *levelSelectionPanel);
    playClick();
}

// Expects the lock overlay as child 0 and the marker as child 1 of the button, and reports a
// button with fewer children without changing anything.
void MainMenuManager::currentLevelNo(gw::Button& button) {
    gw::Transform& t = button.transform();
    if (t.childCount() < 2) {
        gw::Log::error("level button '" + button.name() + "' needs its lock overlay and marker as children");
        return;
    }
    // A visible overlay means the level is still locked, so the press is ignored: no marker, no
    // sound and nothing stored.
    if (t.child(0).object().activeSelf()) return;
    // The old marker goes off before the new one comes on. In this order, pressing the same button
    // twice leaves its marker visible.
    if (gw::Object* previous = ph.get()) previous->setActive(false);
    ch = &t.child(1).object();
    ch->setActive(true);
    ph = ch;
    playClick();
    static constexpr std::array<std::string_view, kLevelCount> kNames = {"1", "2", "3", "4", "5",
                                                                         "6", "7", "8", "9", "10"};
    // The level comes from the button's name, not from its position: the name "7" matches at i = 6
    // and stores 7. A name outside the list stores nothing.
    for (int i = 0; i < kLevelCount; ++i)
        if (button.name() == kNames[static_cast<std::size_t>(i)]) gw::settings().setInt(kLevelNo, i + 1);
}

// Brings the stored level into 1..kLevelCount and writes it back, so later readers of the key get
// a playable number. For example, 0 and -3 both become 1. The method loads no scene itself; it
// swaps the level panel for the loading overlay and then asks for the ad.
void MainMenuManager::Next() {
    std::int32_t level = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    if (level == 0) level = 1;
    // Past the last level (its win stored the next number) the last one plays again: there is no more.
    if (level > kLevelCount) level = kLevelCount;
    if (level < 0) level = 1;
    gw::settings().setInt(kLevelNo, level);
    gw::Log::info("in next else cond:" + std::to_string(level));
    gw::setPanelShown(*levelSelectionPanel, false);
    playClick();
    // Shown before the ad is requested, so the overlay is already up when that call is made.
    gw::setPanelShown(*loading, true);
    AdsManager::Instance->showAdmobInter();
}

void MainMenuManager::ExitPanel() { gw::setPanelShown(*exitPanel, true); }

void MainMenuManager::yes() {
    playClick();
    engine().quitApplication();
}

void MainMenuManager::no() {
    playClick();
    gw::setPanelShown(*exitPanel, false);
}

void MainMenuManager::rateUS() {
    playClick();
    engine().app().openLink(UserPreferences::rateUsLink);
}

void MainMenuManager::moreAps() {
    playClick();
    engine().app().openLink(UserPreferences::moreAppsLink);
}

void MainMenuManager::gamesPromotion(std::string_view storeLink) {
    playClick();
    engine().app().openLink(storeLink);
}

void MainMenuManager::OPenPrivayPoicy() {
    // Uses a settings key of its own, separate from the consent screen's, so the two screens can
    // lead to different pages.
    engine().app().openLink(policyLink(kMenuPolicyLinkKey, kMenuPolicyLinkDefault));
}

void MainMenuManager::removeAds() {
    playClick();
    gw::Log::info("removeAds");
}

void MainMenuManager::restore() {
    playClick();
    gw::Log::info("restore");
}

void MainMenuManager::OnSettingButtonClick() {
    gw::setPanelShown(*SettingPanel, true);
    // The callback holds the panel's handle rather than this menu, and looks up the handler only
    // when the background has finished filling.
    fillFirstChild(*SettingPanel, 1, kPanelOpenSeconds, [panel = SettingPanel] {
        gw::Log::info("Should be Open");
        gw::require(panel->getComponent<SettingPanelHandler>()).SettingPanelOpen();
    });
    playClick();
}

void MainMenuManager::OnInfoPanelClick() {
    gw::setPanelShown(*InfoPanel, true);
    // The same child that InfoClose shrinks to 0, so after a close the card grows again from
    // nothing.
    gw::Object& card = InfoPanel->transform().child(0).object();
    popScale(card, 1, kPanelOpenSeconds, gw::kDefaultEase,
             [panel = InfoPanel] { gw::require(panel->getComponent<InfoPanelHandler>()).InfoOpen(); });
    playClick();
}

// The flag flips first, so the sprite and the sound service both receive the new state. With
// sprites set, a first press turns true into false, shows the disable sprite and switches effects
// off.
void MainMenuManager::EffectsEnable() {
    effectStatus = !effectStatus;
    if (EffectButtonEnable.empty() && EffectButtonDisable.empty()) return;
    gw::require(EffectsButton->object().getComponent<gw::Image>())
        .setOverrideSprite(effectStatus ? EffectButtonEnable : EffectButtonDisable);
    setEffectsEnabled(effectStatus);
    gw::Log::info(std::string("Effects Status") + boolText(effectStatus));
}

void MainMenuManager::MusicEnable() {
    musicStatus = !musicStatus;
    if (MusicButtonEnable.empty() && MusicButtonDisable.empty()) return;
    gw::require(MusicButton->object().getComponent<gw::Image>())
        .setOverrideSprite(musicStatus ? MusicButtonEnable : MusicButtonDisable);
    setMusicEnabled(musicStatus);
    gw::Log::info(std::string("Music Status") + boolText(musicStatus));
}
