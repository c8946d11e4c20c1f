// The main menu scene: opening sequence, unlocking, choosing and starting a level, keys, switches and
// links, through the buttons as a player (or the console) presses them.
#include <gtest/gtest.h>

#include "ads/UserPreferences.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "frontend/FrontendLinks.h"
#include "frontend/MainMenuManager.h"
#include "frontend_fixture.h"
#include "platform/core/DataFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"
#include "scenes/MenuExtras.h"

#include <set>

namespace gw::test {
namespace {

class MainMenuTest : public FrontendFixture {
  protected:
    // Looked up on each call because a test may open the menu scene again, and a reference kept
    // from the earlier scene would no longer be valid.
    MainMenuManager& menu() { return component<MainMenuManager>("MainMenuManager"); }
    // Each level button is named with its number and holds the lock as child 0 and the marker as
    // child 1. These helpers go by that order, so changing it in the scene breaks them.
    bool locked(int level) {
        return object(std::to_string(level)).transform().child(0).object().activeSelf();
    }
    bool marked(int level) {
        return object(std::to_string(level)).transform().child(1).object().activeSelf();
    }
    // Play, then confirm the first weapon: the level panel is up.
    void toLevelSelection() {
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(press("play"));
        ASSERT_TRUE(press("goToLevelMenu"));
        ASSERT_TRUE(object("LevelSelectionPanel").activeInHierarchy());
    }
};

TEST_F(MainMenuTest, FirstRunShowsNoCoinsLevelOneOpenAndChosenAndNextStartsIt) {
    open(1);
    EXPECT_EQ(component<Text>("CoinsText").text(), "0");
    EXPECT_TRUE(object("MainMenuPanel").activeSelf());
    EXPECT_FALSE(object("ItemSelectionPanel").activeSelf());
    for (int level = 1; level <= 10; ++level)
        EXPECT_EQ(locked(level), level > 1) << level;

    toLevelSelection();
    EXPECT_TRUE(marked(1)) << "the level Next starts shows its marker";
    EXPECT_TRUE(click("2")); // the button takes the press; the menu ignores a locked level
    EXPECT_FALSE(marked(2));
    // Showing level 1 as chosen does not store it, and neither does pressing a locked level. The
    // number is written once Next is pressed.
    EXPECT_FALSE(store().has(kLevelNo));
    ASSERT_TRUE(press("Next"));
    EXPECT_EQ(store().getInt(kLevelNo), 1);
    EXPECT_TRUE(log.contains("in next else cond:1"));
    EXPECT_FALSE(object("LevelSelectionPanel").activeSelf());
    EXPECT_TRUE(object("Loading").activeSelf());
    // The load is not finished when Next returns. The Loading panel is up first, and the gameplay
    // scene is active within three frames.
    stepFrames(3);
    EXPECT_EQ(engine.activeScene().name(), "Gameplay");
}

TEST_F(MainMenuTest, AWatchedRewardedVideoPaysCoinsThroughTheRewardMessage) {
    // A balance other than zero shows that the reward is added to it: 40 and 100 make 140.
    store().setInt(kCoins, 40);
    open(1);
    Button& offer = component<Button>("RewardedVideoButton");
    EXPECT_FALSE(offer.interactable()) << "no video has loaded yet";
    stepSeconds(3); // the SDK's load
    ASSERT_TRUE(offer.interactable());
    ASSERT_TRUE(press("watchAd"));
    // The label is checked without opening the scene again, so the payment has to refresh it as
    // well as the store.
    stepSeconds(40); // the video plays to its end
    EXPECT_EQ(store().getInt(kCoins), 140);
    EXPECT_EQ(component<Text>("CoinsText").text(), "140");
    EXPECT_TRUE(log.contains("rewarded video: +100 coins"));
}

TEST_F(MainMenuTest, TheWeaponPreviewDrawsEachWeaponWithItsName) {
    open(1);
    ASSERT_TRUE(press("play"));
    stepFrames(1);
    std::set<std::size_t> shapeCounts;
    const struct {
        const char *name, *picture;
    } slots[] = {{"Pistol", "weapon_pistol"},
                 {"Rifle", "weapon_rifle"},
                 {"Silenced SMG", "weapon_smg"},
                 {"Machine Gun", "weapon_machine_gun"}};
    // The list follows the selector's own order, starting at the weapon shown first. Each pass
    // checks the current weapon and then moves right; the press after the last one has nowhere to
    // go, so its result is not checked.
    for (const auto& [name, picture] : slots) {
        SCOPED_TRACE(name);
        EXPECT_EQ(component<Text>("WeaponName").text(), name);
        EXPECT_EQ(component<Image>("SelectionImage").sprite(), picture) << "the picture names another weapon";
        const Shapes& drawing = component<Shapes>("WeaponDrawing");
        EXPECT_GT(drawing.shapes().size(), 4u);
        shapeCounts.insert(drawing.shapes().size());
        press("rightSelection");
        // The name and the drawing are read after a frame has passed since the press.
        stepFrames(1);
    }
    // A set of counts with more than one entry means that at least two weapons are drawn with a
    // different number of shapes.
    EXPECT_GT(shapeCounts.size(), 1u) << "the weapons are drawn differently";
}

// In the window the picture is the weapon's model seen from its right: its faces turned that way, from
// the butt to the muzzle.
TEST(WeaponPicture, IsTheModelSeenFromItsRight) {
    const auto rifle = loadModel(assetPath("weapons/rifle.gltf"), {false});
    ASSERT_TRUE(rifle);
    const std::vector<scenes::SidePolygon> picture = scenes::weaponSideView(*rifle);
    ASSERT_GT(picture.size(), 20u);
    // Three indices make a triangle, so the limit is half of the model's triangles: 1200 indices
    // would be 400 triangles, and the picture would need fewer than 200 polygons.
    EXPECT_LT(picture.size(), rifle->indices.size() / 3 / 2) << "the right side only";
    // Both start at 0, so back can only move to negative x and front to positive x. The limits
    // below therefore ask for a picture that reaches out on both sides of the origin, further
    // towards the muzzle.
    float back = 0, front = 0;
    for (const scenes::SidePolygon& p : picture)
        for (std::size_t i = 0; i < p.count; ++i) {
            back = std::min(back, p.corners[i].x);
            front = std::max(front, p.corners[i].x);
        }
    EXPECT_LT(back, -0.2f);
    EXPECT_GT(front, 0.6f);
}

TEST_F(MainMenuTest, CoinsShowTheStoredBalance) {
    store().setInt(kCoins, 345);
    open(1);
    EXPECT_EQ(component<Text>("CoinsText").text(), "345");
}

TEST_F(MainMenuTest, StoredProgressUnlocksTheFirstLevelsOnly) {
    // The total is stored before the menu opens and read back after. 12 is cut to 10 in the store
    // itself, while 0 stays 0 there and still leaves level 1 open.
    struct Case {
        int stored, storedAfter, unlocked;
    };
    // Level 1 is open even with nothing stored.
    for (const Case c : {Case{0, 0, 1}, Case{3, 3, 3}, Case{9, 9, 9}, Case{10, 10, 10}, Case{12, 10, 10}}) {
        SCOPED_TRACE(c.stored);
        store().setInt(kTotalLevels, c.stored);
        // The previous pass chose a level and so stored one. Without this the check that a locked
        // press stores nothing would fail from the second pass on.
        store().remove(kLevelNo);
        open(1);
        EXPECT_EQ(store().getInt(kTotalLevels), c.storedAfter);
        for (int level = 1; level <= 10; ++level)
            EXPECT_EQ(locked(level), level > c.unlocked) << level;
        toLevelSelection();
        // With all ten levels open there is no locked button left to try.
        if (c.unlocked < 10) {
            ASSERT_TRUE(click(std::to_string(c.unlocked + 1)));
            EXPECT_FALSE(marked(c.unlocked + 1));
            EXPECT_FALSE(store().has(kLevelNo));
        }
        if (c.unlocked > 0) {
            ASSERT_TRUE(click(std::to_string(c.unlocked)));
            EXPECT_TRUE(marked(c.unlocked));
            EXPECT_EQ(store().getInt(kLevelNo), c.unlocked);
        }
    }
}

TEST_F(MainMenuTest, ALockedLevelIgnoresThePressWithoutAClick) {
    // Makes 3 the highest open level and 4 the first locked one, the two buttons compared below.
    store().setInt(kTotalLevels, 3);
    open(1);
    toLevelSelection();
    stepSeconds(1); // the clicks of the way here have died away
    SoundManager& sound = *SoundManager::Instance();
    // Silence is the starting condition: with an earlier click still sounding, the check after the
    // locked press could not tell the two apart.
    ASSERT_FALSE(sound.IsEffectsPlaying());
    // click reports true for a locked level too, because the button does take the press. The
    // missing sound is what shows that the menu ignored it.
    ASSERT_TRUE(click("4"));
    EXPECT_FALSE(sound.IsEffectsPlaying());
    ASSERT_TRUE(click("3"));
    EXPECT_TRUE(sound.IsEffectsPlaying());
}

TEST_F(MainMenuTest, ChoosingAnotherLevelMovesTheMarkerAndNextPlaysIt) {
    store().setInt(kTotalLevels, 5);
    open(1);
    toLevelSelection();
    // Choosing a level stores it at once, before Next. The second choice must clear the first
    // marker, and Next then keeps the stored 2.
    ASSERT_TRUE(click("4"));
    EXPECT_TRUE(marked(4));
    EXPECT_EQ(store().getInt(kLevelNo), 4);
    ASSERT_TRUE(click("2"));
    EXPECT_FALSE(marked(4));
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(store().getInt(kLevelNo), 2);
    ASSERT_TRUE(press("Next"));
    EXPECT_EQ(store().getInt(kLevelNo), 2);
    EXPECT_TRUE(log.contains("in next else cond:2"));
}

TEST_F(MainMenuTest, AButtonNotNamedAfterALevelMovesTheMarkerButStoresNothing) {
    store().setInt(kLevelNo, 6);
    open(1);
    Scene& s = engine.activeScene();
    // The match is on the exact name, not on its numeric value: "01" would read as 1 but is not
    // accepted, and "0" and "11" lie just outside the ten levels. The stored 6 must survive them
    // all.
    for (const char* name : {"01", "11", "Level1", "0"}) {
        SCOPED_TRACE(name);
        Object& button = s.createObject(name);
        // The lock is created before the marker to give the same child order as the real level
        // buttons, and it is inactive so that the button does not count as locked.
        s.createObject("Lock", button).setActive(false);
        Object& marker = s.createObject("Marker", button);
        marker.setActive(false);
        // These buttons are made by the test and have no handler attached, so the menu's method is
        // called directly.
        menu().currentLevelNo(button.addComponent<Button>());
        EXPECT_TRUE(marker.activeSelf());
        EXPECT_EQ(menu().ph.get(), &marker);
        EXPECT_EQ(store().getInt(kLevelNo), 6);
    }
}

TEST_F(MainMenuTest, ComingBackThroughTheHudNextOpensOnTheItemsAndKeepsTheNextLevel) {
    // This flag makes the menu open on the items panel. Opening uses it up, as the 0 read back
    // below shows, so it works for one visit.
    store().setInt(kLevelSelection, 1);
    store().setInt(kLevelNo, 4);
    store().setInt(kTotalLevels, 4);
    open(1);
    EXPECT_TRUE(object("ItemSelectionPanel").activeSelf());
    EXPECT_FALSE(object("MainMenuPanel").activeSelf());
    EXPECT_EQ(store().getInt(kLevelSelection), 0);
    ASSERT_TRUE(press("goToLevelMenu"));
    // With a level already stored Next keeps it; on a first run, with nothing stored, it writes 1.
    ASSERT_TRUE(press("Next"));
    EXPECT_EQ(store().getInt(kLevelNo), 4);
}

TEST_F(MainMenuTest, PanelsReplaceOneAnother) {
    open(1);
    ASSERT_TRUE(press("goToItems"));
    EXPECT_TRUE(object("ItemSelectionPanel").activeSelf());
    EXPECT_FALSE(object("MainMenuPanel").activeSelf());
    ASSERT_TRUE(press("goToLevelMenu"));
    // Each back button goes one panel back, from levels to items and from items to the main menu.
    ASSERT_TRUE(press("backLevelSelection"));
    EXPECT_FALSE(object("LevelSelectionPanel").activeSelf());
    EXPECT_TRUE(object("ItemSelectionPanel").activeSelf());
    ASSERT_TRUE(press("backItemSelection"));
    EXPECT_TRUE(object("MainMenuPanel").activeSelf());
    EXPECT_FALSE(object("ItemSelectionPanel").activeSelf());
}

TEST_F(MainMenuTest, EscapeOpensTheExitPanelOnceAndNoClosesIt) {
    open(1);
    engine.input().tap("escape");
    stepFrames(1);
    EXPECT_TRUE(object("ExitPanel").activeSelf());
    // The count of log lines is kept so that the second escape can be shown to do nothing at all:
    // the panel stays open and no line is added.
    const std::size_t lines = log.lines().size();
    engine.input().tap("escape");
    stepFrames(1);
    EXPECT_TRUE(object("ExitPanel").activeSelf());
    EXPECT_EQ(log.lines().size(), lines) << log.dump();

    ASSERT_TRUE(press("no"));
    EXPECT_FALSE(object("ExitPanel").activeSelf());
    // Here "ExitPanel" is the name of a button's handler; in the lines around it the same word is
    // the name of the panel object.
    ASSERT_TRUE(press("ExitPanel"));
    EXPECT_TRUE(object("ExitPanel").activeSelf());
    EXPECT_FALSE(engine.app().quitRequested());
    ASSERT_TRUE(press("yes"));
    EXPECT_TRUE(engine.app().quitRequested());
}

TEST_F(MainMenuTest, MenuKeyHeldQuitsWithoutTheExitPanel) {
    open(1);
    ASSERT_TRUE(press("play"));
    // press keeps the key down, unlike the tap used for escape.
    engine.input().press("menu");
    stepFrames(1);
    EXPECT_TRUE(engine.app().quitRequested());
    EXPECT_FALSE(object("ExitPanel").activeSelf());
    // The fallback of -1 separates a stored 0 from a missing key. Play had set the flag to 1, so
    // quitting is what wrote the 0.
    EXPECT_EQ(store().getInt(kAamda, -1), 0);
}

TEST_F(MainMenuTest, PlayMarksTheRunOnceAndQuitClearsIt) {
    open(1);
    // The key does not exist until the first play; opening the menu alone does not create it.
    EXPECT_FALSE(store().has(kAamda));
    ASSERT_TRUE(press("play"));
    EXPECT_EQ(store().getInt(kAamda), 1);
    ASSERT_TRUE(press("backItemSelection"));
    ASSERT_TRUE(press("play"));
    EXPECT_EQ(store().getInt(kAamda), 1);
    engine.quitApplication();
    EXPECT_EQ(store().getInt(kAamda, -1), 0);
}

TEST_F(MainMenuTest, SwitchesFlipTheirFlagFaceAndLogUnlessBothFacesAreUnset) {
    open(1);
    Image& effects = *menu().EffectsButton->object().getComponent<Image>();
    Image& music = *menu().MusicButton->object().getComponent<Image>();
    // The switch starts on, so one call turns it off, changes the picture and logs the new state.
    menu().EffectsEnable();
    EXPECT_FALSE(menu().effectStatus);
    EXPECT_EQ(effects.overrideSprite(), "sound_off");
    EXPECT_TRUE(log.contains("Effects StatusFalse"));
    ASSERT_TRUE(press("MusicEnable"));
    // Two presses go off and then on again, which is why both music lines are in the log at the
    // end.
    ASSERT_TRUE(press("MusicEnable"));
    EXPECT_TRUE(menu().musicStatus);
    EXPECT_EQ(music.overrideSprite(), "music_on");
    EXPECT_TRUE(log.contains("Music StatusFalse"));
    EXPECT_TRUE(log.contains("Music StatusTrue"));

    // With both picture lists empty the flag still flips, here from false to true, but the button
    // keeps its old picture and nothing is logged. The log is cleared first because the earlier
    // switch wrote a matching line.
    menu().EffectButtonEnable.clear();
    menu().EffectButtonDisable.clear();
    log.clear();
    menu().EffectsEnable();
    EXPECT_TRUE(menu().effectStatus);
    EXPECT_EQ(effects.overrideSprite(), "sound_off");
    EXPECT_FALSE(log.contains("Effects Status"));
}

TEST_F(MainMenuTest, LinksOpenThroughTheApplication) {
    open(1);
    ASSERT_TRUE(press("rateUS"));
    ASSERT_TRUE(press("OPenPrivayPoicy"));
    // A link in the store takes the place of the built-in one from the next press on, without
    // opening the menu again. The second and third opened links show the two cases.
    store().setText(kMenuPolicyLinkKey, "https://example.org/menu-policy");
    ASSERT_TRUE(press("OPenPrivayPoicy"));
    ASSERT_TRUE(click("PromotionButton2"));
    // This is a reference to the application's own list, so the last size check also sees what the
    // later presses do.
    const std::vector<std::string>& opened = engine.app().openedLinks();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], UserPreferences::rateUsLink);
    EXPECT_EQ(opened[1], kMenuPolicyLinkDefault);
    EXPECT_EQ(opened[2], "https://example.org/menu-policy");
    EXPECT_NE(opened[3].find("https://"), std::string::npos);

    ASSERT_TRUE(press("removeAds"));
    ASSERT_TRUE(press("restore"));
    EXPECT_TRUE(log.contains("removeAds"));
    EXPECT_TRUE(log.contains("restore"));
    // Still four links: removeAds and restore leave a log line but open nothing.
    EXPECT_EQ(opened.size(), 4u);
}

} // namespace
} // namespace gw::test
