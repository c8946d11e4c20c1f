// The two weapon selectors: the unlock rule, the arrows at both ends, and confirming a weapon.
#include <gtest/gtest.h>

#include "audio/AudioClipsSource.h"
#include "common/ProgressKeys.h"
#include "frontend/itemSelection.h"
#include "frontend/modelItemSelec.h"
#include "frontend_fixture.h"

namespace gw::test {
namespace {

// Both selectors' scene parts: arrows, a confirm button, the lock text and the level panel.
class ItemSelectionTest : public FrontendFixture {
  protected:
    // These parts are shared by whichever selectors a test builds. The level menu starts hidden so
    // that a test can see confirming a weapon open it.
    ItemSelectionTest() {
        create("Clips").addComponent<AudioClipsSource>().fillFromSynth();
        left = &create("Left");
        right = &create("Right");
        levelMenu = &create("LevelMenu");
        levelMenu->setActive(false);
        select = &create("Select").addComponent<Button>();
        unlock = &create("UnlockText").addComponent<Text>();
    }
    // Picture names carry their index, so the sprite shows directly which item the counter stands
    // on: "weapon2" goes with counter 2.
    itemSelection& pictures(int count) {
        Object& o = create("ItemSelection");
        itemSelection& s = o.addComponent<itemSelection>();
        for (int i = 0; i < count; ++i)
            s.itemList.push_back("weapon" + std::to_string(i));
        s.selectionImg = o.addComponent<Image>();
        wire(s);
        return s;
    }
    // Only the first model starts active, which matches a selector whose counter starts at 0.
    modelItemSelec& models(int count) {
        modelItemSelec& s = create("ModelSelection").addComponent<modelItemSelec>();
        for (int i = 0; i < count; ++i) {
            Object& model = create("Model" + std::to_string(i));
            model.setActive(i == 0);
            s.weapModels.push_back(model);
        }
        wire(s);
        return s;
    }
    // A template because both selectors have these members under the same names. Two selectors
    // wired in one test share the label and the confirm button, which then show the result of
    // whichever ran last.
    template <class S> void wire(S& s) {
        s.leftButton = left;
        s.rightButton = right;
        s.levelMenu = levelMenu;
        s.selectButton = &select->object();
        s.unlockText = unlock;
    }
    Object* left = nullptr;
    Object* right = nullptr;
    Object* levelMenu = nullptr;
    Button* select = nullptr;
    Text* unlock = nullptr;
};

TEST_F(ItemSelectionTest, WeaponsUnlockAtLevelsThreeFiveAndSeven) {
    itemSelection& byPicture = pictures(4);
    modelItemSelec& byModel = models(4);
    // Indexed by item. The first entry is empty because item 0 is available at any level.
    const char* const messages[] = {"", "Will Be Available At Level 3", "Will Be Available At Level 5",
                                    "Will Be Available At Level 7"};
    struct Case {
        int totalLevels;
        bool available[4];
    };
    // A total of -1 means that the key is removed, not that -1 is stored. The other totals sit at
    // the limits: with 2 item 1 is still locked, with 3 it opens, and 5 and 7 do the same for
    // items 2 and 3.
    for (const Case& c : {Case{-1, {true, false, false, false}}, Case{2, {true, false, false, false}},
                          Case{3, {true, true, false, false}}, Case{5, {true, true, true, false}},
                          Case{7, {true, true, true, true}}}) {
        if (c.totalLevels < 0)
            store().remove(kTotalLevels);
        else
            store().setInt(kTotalLevels, c.totalLevels);
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(testing::Message() << "T=" << c.totalLevels << " item " << index);
            const std::string expected = c.available[index] ? "" : messages[index];
            // Setting the counter directly and calling SelectedItem tests the unlock rule without
            // the arrows.
            byPicture.counter = index;
            byPicture.SelectedItem();
            EXPECT_EQ(unlock->text(), expected);
            EXPECT_EQ(select->interactable(), c.available[index]);
            // Both selectors write to the same label, so the old text is spoiled first; otherwise
            // the picture selector's answer could pass for the model selector's. The log is
            // cleared for the same reason.
            unlock->setText("stale");
            log.clear();
            byModel.counter = index;
            byModel.SelectedItem();
            EXPECT_EQ(unlock->text(), expected);
            EXPECT_EQ(select->interactable(), c.available[index]);
            // The line is expected for item 1 alone, and only once it is unlocked: with a total of
            // 3 it appears, with 2 it does not.
            EXPECT_EQ(log.contains("called selected11"), index == 1 && c.available[1]);
        }
    }
    // Indices past the four weapons are always available.
    byPicture.counter = 4;
    byPicture.SelectedItem();
    EXPECT_EQ(unlock->text(), "");
    EXPECT_TRUE(select->interactable());
}

TEST_F(ItemSelectionTest, PictureArrowsAtBothEnds) {
    itemSelection& s = pictures(4);
    // Three presses take the counter from 0 to 3, the last of four items, and arriving there
    // already hides the right arrow.
    for (int i = 0; i < 3; ++i)
        s.rightSelection();
    EXPECT_EQ(s.counter, 3);
    EXPECT_EQ(s.selectionImg->sprite(), "weapon3");
    EXPECT_FALSE(right->activeSelf());
    EXPECT_TRUE(left->activeSelf());

    // At the last item: nothing moves, the rule and the log run, the right arrow is hidden again.
    right->setActive(true);
    // The press to reach the last item may have logged the same lines, so the log is emptied to
    // prove that this press writes them too.
    log.clear();
    s.rightSelection();
    EXPECT_EQ(s.counter, 3);
    EXPECT_FALSE(right->activeSelf());
    EXPECT_TRUE(log.contains("counter3"));
    EXPECT_TRUE(log.contains("itemList Count4"));
    // No level total is stored in this test, so item 3 is still locked.
    EXPECT_EQ(unlock->text(), "Will Be Available At Level 7");

    s.leftSelection();
    EXPECT_EQ(s.counter, 2);
    EXPECT_EQ(s.selectionImg->sprite(), "weapon2");
    EXPECT_TRUE(right->activeSelf());
    s.leftSelection();
    s.leftSelection();
    EXPECT_EQ(s.counter, 0);
    EXPECT_FALSE(left->activeSelf());

    // At the first item: nothing moves, the left arrow is hidden and the right one shown.
    left->setActive(true);
    // Both arrows are put in the opposite of their expected state, so the checks below pass only
    // if the press itself sets them.
    right->setActive(false);
    s.leftSelection();
    EXPECT_EQ(s.counter, 0);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    EXPECT_TRUE(select->interactable());
}

TEST_F(ItemSelectionTest, PictureArrowsLeaveTheLeftArrowAloneWhenAskedAndAnEmptyListAlone) {
    itemSelection& s = pictures(3);
    // A step from item 0 to 1 normally shows the left arrow; with this flag set it must stay as it
    // was.
    s.isLeftAvailble = true;
    left->setActive(false);
    s.rightSelection();
    EXPECT_EQ(s.counter, 1);
    EXPECT_FALSE(left->activeSelf());

    // With no items the right arrow stays visible, unlike at the last item of a filled list, where
    // the press hides it. The count is still logged.
    s.itemList.clear();
    s.counter = 0;
    right->setActive(true);
    s.rightSelection();
    EXPECT_EQ(s.counter, 0);
    EXPECT_TRUE(right->activeSelf());
    EXPECT_TRUE(log.contains("itemList Count0"));
}

TEST_F(ItemSelectionTest, ConfirmingStoresOneOfTheFourWeaponsAndOpensTheLevels) {
    itemSelection& s = pictures(6);
    // A known value is stored first, so the test can see that confirming item 5, outside the four
    // weapons, leaves the 2 in place. The level menu opens all the same.
    store().setInt(kGun, 2);
    s.counter = 5;
    s.goToLevelMenu();
    EXPECT_EQ(store().getInt(kGun), 2);
    EXPECT_TRUE(levelMenu->activeSelf());
    s.counter = 3;
    s.goToLevelMenu();
    EXPECT_EQ(store().getInt(kGun), 3);
    s.counter = 0;
    s.goToLevelMenu();
    // The key held 3 a moment ago, so a 0 here was really written and is not a fallback for a
    // missing key.
    EXPECT_EQ(store().getInt(kGun), 0);
}

TEST_F(ItemSelectionTest, ModelsSwapTurnOneDegreeAFrameAndConfirmingHidesTheSelector) {
    // A total of 3 opens item 1 but not item 2, which needs 5. That is why the confirm button is
    // off when the selector stands on the last model.
    store().setInt(kTotalLevels, 3);
    modelItemSelec& s = models(3);
    s.Right();
    EXPECT_EQ(s.counter, 1);
    EXPECT_FALSE(s.weapModels[0]->activeSelf());
    EXPECT_TRUE(s.weapModels[1]->activeSelf());
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(log.contains("called selected11"));
    s.Right();
    // This press is made on the last model already, so the counter stays at 2.
    s.Right();
    EXPECT_EQ(s.counter, 2);
    EXPECT_FALSE(right->activeSelf());
    EXPECT_FALSE(select->interactable());
    s.Left();
    EXPECT_TRUE(right->activeSelf());
    EXPECT_TRUE(s.weapModels[1]->activeSelf());
    EXPECT_FALSE(s.weapModels[2]->activeSelf());

    // Ten frames at one degree each turn the shown model by 10. No frame ran while model 0 was
    // showing, so it must still be at 0.
    stepFrames(10);
    EXPECT_NEAR(s.weapModels[1]->transform().localEulerAngles().y, 10, 1e-3);
    EXPECT_NEAR(s.weapModels[0]->transform().localEulerAngles().y, 0, 1e-3);

    s.goToLevelMenu();
    EXPECT_EQ(store().getInt(kGun), 1);
    EXPECT_TRUE(levelMenu->activeSelf());
    // The models are separate objects, so this checks the object that carries the selector itself.
    EXPECT_FALSE(s.object().activeSelf());
}

} // namespace
} // namespace gw::test
