/*
 * Builds the main menu from code: one canvas with a panel per page, whose buttons are bound by
 * name to calls on MainMenuManager or on the panel's own handler. Each builder stores its panel
 * and the widgets that change in the manager's fields, and the manager works through these handles
 * later. Pages and overlays other than the title are built complete and then switched off. The
 * order of the calls in buildMainMenuScene matters twice: it sets what is drawn on top, and some
 * steps use objects that earlier ones created.
 */
#include "scenes/MainMenuScene.h"

#include <string>

#include "ads/AdsManager.h"
#include "audio/AudioClipsSource.h"
#include "frontend/AsynchLoading.h"
#include "frontend/InfoPanelHandler.h"
#include "frontend/MainMenuManager.h"
#include "frontend/SettingPanelHandler.h"
#include "frontend/Share.h"
#include "frontend/itemSelection.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"
#include "scenes/ComfortPanel.h"
#include "scenes/MenuExtras.h"
#include "scenes/MenuWidgets.h"

namespace gw::scenes {

namespace {

// Full pages are opaque and hide what lies below; the overlay colour is three quarters opaque, so
// the page under a dialog still shows dimly.
const Color kPanelColor{0.07f, 0.09f, 0.13f, 1};
const Color kOverlayColor{0, 0, 0, 0.75f};
const Color kCardColor{0.14f, 0.17f, 0.24f, 1};

// The promotion buttons' store pages.
constexpr const char* kPromotionLinks[] = {
    "https://play.google.com/store/apps/details?id=org.gatewatch.citydefence",
    "https://play.google.com/store/apps/details?id=org.gatewatch.castlesiege",
};
// Each named after the game it shows, so no two buttons read alike.
constexpr const char* kPromotionCaptions[] = {"City Defence", "Castle Siege"};

// Positions here and in the other builders are a centre and a size, measured from the parent's top
// left corner. The last argument of makeButton names a call exposed by the target, so it must
// match that spelling exactly, "OPenPrivayPoicy" included.
void buildTitlePanel(Scene& scene, Object& canvas, MainMenuManager& menu) {
    Object& panel =
        makeImage(scene, canvas, "MainMenuPanel", fillParent(), kPanelColor, "menu_background").object();
    menu.mainMenuPanel = panel;
    makeText(scene, panel, "Title", {{640, 130}, {900, 110}}, "GATEWATCH", 84);
    menu.PlayButton =
        makeButton(scene, panel, "PlayButton", {{640, 330}, {320, 100}}, "PLAY", &menu, "play").object();
    makeButton(scene, panel, "WeaponsButton", {{640, 450}, {260, 60}}, "Weapons", &menu, "goToItems");

    makeButton(scene, panel, "MenuRateUsButton", {{120, 660}, {180, 56}}, "Rate the Game", &menu, "rateUS");
    makeButton(scene, panel, "MoreAppsButton", {{320, 660}, {180, 56}}, "More Games", &menu, "moreAps");
    makeButton(scene, panel, "RemoveAdsButton", {{960, 660}, {180, 56}}, "Remove Ads", &menu, "removeAds");
    makeButton(scene, panel, "RestoreButton", {{1160, 660}, {180, 56}}, "Restore", &menu, "restore");
    makeButton(scene, panel, "PrivacyPolicyButton", {{640, 660}, {220, 56}}, "Privacy Policy", &menu,
               "OPenPrivayPoicy");

    makeButton(scene, panel, "SettingsButton", {{1200, 60}, {90, 90}}, "Settings", &menu,
               "OnSettingButtonClick");
    // Shows an icon in place of a caption. The manager is given the button and the names of both
    // pictures, so it can swap them when music is switched.
    Button& music = makeButton(scene, panel, "MusicButton", {{1090, 60}, {90, 90}}, "", &menu, "MusicEnable");
    showIcon(*music.object().getComponent<Image>(), "music_on");
    menu.MusicButton = music;
    menu.MusicButtonEnable = "music_on";
    menu.MusicButtonDisable = "music_off";
    makeButton(scene, panel, "QuitButton", {{80, 60}, {110, 70}}, "Quit", &menu, "ExitPanel");
    // A rewarded video for coins, offered while one has loaded.
    auto& reward = panel.addComponent<RewardedCoins>();
    // The component lives on the title panel and handles the press itself. Its coin label does not
    // exist yet; buildMainMenuScene hands it over once that text is made.
    reward.button = makeButton(scene, panel, "RewardedVideoButton", {{640, 545}, {360, 60}},
                               "Watch an ad: +100 coins", &reward, "watchAd");

    // Each promotion button passes its own store page.
    for (int i = 0; i < 2; ++i) {
        // The centres fall at x = 140 and 360, so the 200 wide buttons leave a gap of 20 between
        // them.
        Button& promo =
            makeButton(scene, panel, "PromotionButton" + std::to_string(i + 1),
                       {{140.0f + 220.0f * static_cast<float>(i), 450}, {200, 120}}, kPromotionCaptions[i]);
        // The listener outlives this function, so it holds a handle to the manager and its own
        // copy of the link instead of referring to the loop's variables.
        promo.addListener([menu = Handle<MainMenuManager>(menu), link = std::string(kPromotionLinks[i])] {
            menu->gamesPromotion(link);
        });
    }
}

// The `canvas` passed here is the full-size slot node made before the level panel, so this panel
// draws below that one although it is built later.
void buildItemSelection(Scene& scene, Object& canvas, MainMenuManager& menu, Object& levelPanel) {
    Object& panel = makeImage(scene, canvas, "ItemSelectionPanel", fillParent(), kPanelColor).object();
    menu.itemSelectionPanel = panel;
    itemSelection& selector = panel.addComponent<itemSelection>();
    // Titles sit below the banner ad's strip at the top centre.
    makeText(scene, panel, "ItemTitle", {{640, 125}, {800, 70}}, "Choose Your Weapon", 44);
    // The preview draws by the selector's counter and not by these names, so the order here has to
    // agree with the weapon slots.
    selector.itemList = {"weapon_pistol", "weapon_rifle", "weapon_smg", "weapon_machine_gun"};
    // The selector's own picture stays clear: the preview below draws the weapon from its model.
    Image& picture = makeImage(scene, panel, "SelectionImage", {{640, 320}, {520, 300}}, {1, 1, 1, 0},
                               selector.itemList.front());
    selector.selectionImg = picture;
    auto& preview = panel.addComponent<WeaponPreview>();
    preview.selector = selector;
    // Fills the clear picture and gives the drawing its own coordinates: shapes are placed in kBox
    // units, whatever size the picture has on the canvas.
    Object& drawing = makeNode(scene, picture.object(), "WeaponDrawing", fillParent());
    drawing.addComponent<Shapes>().setViewBox(WeaponPreview::kBox);
    preview.drawing = *drawing.getComponent<Shapes>();
    // Placed inside the 520 x 300 picture: centred at x = 260 and near its lower edge. The text
    // stays empty until the preview first shows a weapon.
    preview.name = makeText(scene, picture.object(), "WeaponName", {{260, 270}, {500, 44}}, "", 30);
    selector.leftButton =
        makeButton(scene, panel, "LeftButton", {{280, 320}, {100, 100}}, "<", &selector, "leftSelection")
            .object();
    selector.rightButton =
        makeButton(scene, panel, "RightButton", {{1000, 320}, {100, 100}}, ">", &selector, "rightSelection")
            .object();
    selector.leftButton->setActive(false); // the list opens on its first weapon
    selector.unlockText =
        makeText(scene, panel, "UnlockText", {{640, 510}, {800, 50}}, "", 28, {1, 0.8f, 0.3f, 1});
    // The press goes to the selector and not to the menu manager, which is why the selector needs
    // the level panel's handle below.
    selector.selectButton = makeButton(scene, panel, "SelectButton", {{640, 610}, {280, 80}}, "Select",
                                       &selector, "goToLevelMenu")
                                .object();
    selector.levelMenu = levelPanel;
    makeButton(scene, panel, "ItemBackButton", {{100, 660}, {160, 60}}, "Back", &menu, "backItemSelection");
}

// Ten buttons named "1".."10": the lock overlay is their first child, the selection marker the second.
Object& buildLevelSelection(Scene& scene, Object& canvas, MainMenuManager& menu) {
    Object& panel = makeImage(scene, canvas, "LevelSelectionPanel", fillParent(), kPanelColor).object();
    menu.levelSelectionPanel = panel;
    // Below the banner ad's strip.
    makeText(scene, panel, "LevelTitle", {{640, 125}, {800, 70}}, "Select Level", 44);
    for (int i = 0; i < 10; ++i) {
        // Two rows of five. For i = 7 the column is 2 and the row 1, so the button named "8" has
        // its centre at (640, 450).
        const float x = 240.0f + 200.0f * static_cast<float>(i % 5);
        const float y = 250.0f + 200.0f * static_cast<float>(i / 5);
        const std::string number = std::to_string(i + 1);
        Button& button = makeButton(scene, panel, number, {{x, y}, {160, 160}}, "");
        // Children are numbered in the order they are created, so keep the lock before the marker
        // and both before the number. The icon belongs to the lock and disappears with it.
        Object& lock =
            makeImage(scene, button.object(), "Lock", fillParent(), {0, 0, 0, 0.6f}, "button").object();
        makeImage(scene, lock, "LockIcon", {{80, 122}, {48, 48}}, {1, 1, 1, 1}, "lock");
        Object& marker =
            makeImage(scene, button.object(), "Marker", {{80, 150}, {140, 12}}, {1, 0.8f, 0.2f, 1}, "marker")
                .object();
        // Markers start hidden and locks start shown, so a level looks locked until something
        // clears it.
        marker.setActive(false);
        makeText(scene, button.object(), "Number", {{80, 80}, {160, 160}}, number, 56);
        // Added in level order: lockImgs[0] belongs to level 1 and lockImgs[9] to level 10.
        menu.lockImgs.push_back(lock);
        // The button passes itself, so one handler serves all ten levels and can tell them apart
        // by the button's name.
        button.addListener([menu = Handle<MainMenuManager>(menu), self = Handle<Button>(button)] {
            menu->currentLevelNo(*self);
        });
    }
    makeButton(scene, panel, "NextButton", {{1120, 660}, {220, 72}}, "Next", &menu, "Next");
    makeButton(scene, panel, "LevelBackButton", {{100, 660}, {160, 60}}, "Back", &menu, "backLevelSelection");
    panel.setActive(false);
    return panel;
}

void buildExitPanel(Scene& scene, Object& canvas, MainMenuManager& menu) {
    Object& panel = makeImage(scene, canvas, "ExitPanel", fillParent(), kOverlayColor).object();
    menu.exitPanel = panel;
    // The question and both answers are children of the card and use its coordinates: x = 280 is
    // the middle of its 560 width, with Yes and No 130 to either side.
    Object& card = makeImage(scene, panel, "ExitCard", {{640, 360}, {560, 300}}, kCardColor).object();
    makeText(scene, card, "ExitQuestion", {{280, 90}, {500, 80}}, "Do you want to quit?", 34);
    makeButton(scene, card, "YesButton", {{150, 220}, {200, 72}}, "Yes", &menu, "yes");
    makeButton(scene, card, "NoButton", {{410, 220}, {200, 72}}, "No", &menu, "no");
    panel.setActive(false);
}

void buildSettingPanel(Scene& scene, Object& canvas, MainMenuManager& menu) {
    // The panel's own button (its dimmed surround) closes it; the background fills in before the five
    // buttons pop in, all of which sit at scale 0 while the panel is closed.
    Object& panel = makeImage(scene, canvas, "SettingPanel", fillParent(), kOverlayColor).object();
    SettingPanelHandler& handler = panel.addComponent<SettingPanelHandler>();
    Button& close = panel.addComponent<Button>();
    close.bindOnClick(handler, "SettingPanelClose");
    close.setCancel(true); // the back key closes it too
    Image& background = makeImage(scene, panel, "SettingBackground", {{1040, 360}, {300, 620}}, kCardColor);
    background.setFillMethod(FillMethod::Vertical);
    background.setFillAmount(0);
    handler.SettingPanel = panel;
    menu.SettingPanel = panel;

    // One row of the table below: the object's name, its caption, and the component and call a
    // press goes to.
    struct Entry {
        const char* name;
        const char* caption;
        Behaviour* target;
        const char* handler;
    };
    // The rows must stay in the same order as the slots that follow, since row i is stored through
    // slot i; row 3, for example, fills handler.PrivacyButton. The share row has no target because
    // its component sits on the button itself, which has yet to be created.
    const Entry entries[] = {{"SoundButton", "", &menu, "EffectsEnable"},
                             {"InfoButton", "Info", &menu, "OnInfoPanelClick"},
                             {"RateUsButton", "Rate Us", &menu, "rateUS"},
                             {"PrivacyButton", "Privacy", &menu, "OPenPrivayPoicy"},
                             {"ShareButton", "Share", nullptr, ""}};
    Handle<Object>* slots[] = {&handler.SoundButton, &handler.InfoButton, &handler.RateUsButton,
                               &handler.PrivacyButton, &handler.ShareButton};
    for (int i = 0; i < 5; ++i) {
        const Entry& e = entries[i];
        // The centres run from y = 90 to 90 + 4 * 110 = 530, so the last button ends at 575,
        // inside the background's height of 620.
        Button& b = makeButton(scene, background.object(), e.name,
                               {{150, 90.0f + 110.0f * static_cast<float>(i)}, {220, 90}}, e.caption,
                               e.target, e.handler);
        b.transform().setLocalScale({0, 0, 0});
        *slots[i] = b.object();
    }
    // Completes the share row: the component is added to the finished button and only then bound
    // to its press.
    Button& shareButton = *handler.ShareButton->getComponent<Button>();
    Share& share = shareButton.object().addComponent<Share>();
    share._body = "Defend the city in Gatewatch!";
    shareButton.bindOnClick(share, "ShareSimpleText");
    Button& sound = *handler.SoundButton->getComponent<Button>();
    showIcon(*sound.object().getComponent<Image>(), "sound_on");
    // The same arrangement as the music button, with the manager holding the button and both
    // picture names.
    menu.EffectsButton = sound;
    menu.EffectButtonEnable = "sound_on";
    menu.EffectButtonDisable = "sound_off";
    panel.setActive(false);
}

void buildInfoPanel(Scene& scene, Object& canvas, MainMenuManager& menu) {
    Object& panel = makeImage(scene, canvas, "InfoPanel", fillParent(), kOverlayColor).object();
    InfoPanelHandler& handler = panel.addComponent<InfoPanelHandler>();
    Object& card = makeImage(scene, panel, "InfoCard", {{640, 360}, {700, 520}}, kCardColor).object();
    // The logo and the back button are children of the card, and a child's scale is multiplied by
    // its parent's. They can be seen only once both the card's scale and their own have risen
    // above 0.
    card.transform().setLocalScale({0, 0, 0});
    Object& logo = makeImage(scene, card, "LOGO", {{350, 190}, {420, 220}}, {1, 1, 1, 1}, "logo").object();
    logo.transform().setLocalScale({0, 0, 0});
    // A child of the logo, so it grows along with it; y = 260 puts it below the logo's height of
    // 220.
    makeText(scene, logo, "InfoText", {{210, 260}, {600, 60}}, "Gatewatch - ten levels of city defence", 24);
    Button& back =
        makeButton(scene, card, "InfoBackButton", {{350, 450}, {200, 64}}, "Back", &handler, "InfoClose");
    // The back key presses this button, as it does the surround of the settings panel.
    back.setCancel(true);
    back.transform().setLocalScale({0, 0, 0});
    handler.InfoPanel = panel;
    handler.LOGO = logo;
    handler.BackButton = back.object();
    menu.InfoPanel = panel;
    panel.setActive(false);
}

void buildLoadingOverlay(Scene& scene, Object& canvas, MainMenuManager& menu) {
    // Fully opaque, unlike the dialogs' overlays, so no part of the menu shows through during
    // loading.
    Object& overlay = makeImage(scene, canvas, "Loading", fillParent(), {0.02f, 0.02f, 0.04f, 1}).object();
    makeText(scene, overlay, "LoadingText", {{640, 330}, {600, 70}}, "Loading...", 40);
    makeImage(scene, overlay, "ProgressFrame", {{640, 420}, {620, 34}}, {0.2f, 0.2f, 0.25f, 1});
    // Lies centred on the frame and is smaller by 20 x 12, which leaves a border of 10 at the
    // sides and 6 above and below. It starts empty and fills horizontally.
    Image& bar = makeImage(scene, overlay, "ProgressBar", {{640, 420}, {600, 22}}, {0.3f, 0.8f, 0.4f, 1});
    bar.setFillMethod(FillMethod::Horizontal);
    bar.setFillAmount(0);
    overlay.addComponent<AsynchLoading>();
    menu.loading = overlay;
    overlay.setActive(false);
}

} // namespace

void buildMainMenuScene(Scene& scene) {
    // A copy for a menu loaded on its own (a test, a tool); the one from the start scene wins and this
    // one removes itself.
    scene.createObject("AdsManager").addComponent<AdsManager>();
    // RewardedCoins reaches both this instance and the ads manager's without testing them, so the
    // two objects have to exist before the title panel starts running.
    scene.createObject("AudioClipsSource").addComponent<AudioClipsSource>().fillFromSynth();

    MainMenuManager& menu = scene.createObject("MainMenuManager").addComponent<MainMenuManager>();
    Object& canvas = makeCanvas(scene, "Canvas");
    // Drawing order is creation order: the overlays come last so they lie on top.
    buildTitlePanel(scene, canvas, menu);
    // The level panel is built before the item panel that opens it, but must draw above it.
    Object& itemsSlot = makeNode(scene, canvas, "ItemSelectionSlot", fillParent());
    // Returned to the caller because the weapon selector keeps a handle to it as the page that
    // follows.
    Object& levelPanel = buildLevelSelection(scene, canvas, menu);
    buildItemSelection(scene, itemsSlot, menu, levelPanel);
    menu.itemSelectionPanel->setActive(false);
    // Left of the banner ad, which keeps the top centre strip (480 x 75) to itself.
    menu.CoinsText =
        makeText(scene, canvas, "CoinsText", {{265, 60}, {230, 50}}, "0", 32, {1, 0.85f, 0.2f, 1});
    // The coin beside the count.
    Object& coin = makeNode(scene, canvas, "CoinIcon", {{165, 60}, {40, 40}});
    auto& coinShapes = coin.addComponent<Shapes>();
    coinShapes.addCircle({50, 50}, 46, {0.95f, 0.75f, 0.15f, 1});
    coinShapes.addRing({50, 50}, 32, {0.7f, 0.5f, 0.05f, 1}, 8);
    // The component was added with the title panel, before the coin text was made. Without this
    // link it could not show the new total after a reward.
    if (RewardedCoins* reward = menu.mainMenuPanel->getComponent<RewardedCoins>())
        reward->coins = menu.CoinsText;
    buildExitPanel(scene, canvas, menu);
    buildSettingPanel(scene, canvas, menu);
    buildInfoPanel(scene, canvas, menu);
    buildComfortPanel(scene, canvas, *menu.mainMenuPanel);
    buildVideoPanel(scene, canvas, *menu.mainMenuPanel);
    // Stays last, so that the loading overlay covers every panel built before it.
    buildLoadingOverlay(scene, canvas, menu);
}

} // namespace gw::scenes
