// Keys and pads drive the buttons through a focus: arrows move it, Enter presses it, the back key
// presses a panel's cancel button; a panel over the screen shuts out the buttons behind it.
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "ui_test_scene.h"

namespace gw::test {
namespace {

using Move = UiSystem::FocusMove;

class UiFocusTest : public UiFixture {
  protected:
    std::string focusedName() {
        Button* b = ui().focused();
        return b ? b->name() : "";
    }
};

TEST_F(UiFocusTest, ArrowsMoveToTheNearestButtonThatWayAndStayAtTheEdge) {
    // A 2 x 2 grid, and one far to the right of the top row.
    addButton("A", "pause", {100, 100, 100, 40});
    addButton("B", "pause", {300, 100, 100, 40});
    addButton("C", "pause", {100, 300, 100, 40});
    addButton("D", "pause", {300, 300, 100, 40});
    addButton("Far", "pause", {900, 140, 100, 40});
    const struct {
        Move move;
        const char* to;
    } steps[] = {
        {Move::Down, "A"}, // nothing focused yet: the first button
        {Move::Right, "B"}, {Move::Right, "Far"}, {Move::Right, "Far"}, // the edge keeps the focus
        {Move::Left, "B"},  {Move::Down, "D"},    {Move::Left, "C"},    {Move::Up, "A"},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(ui().moveFocus(s.move));
        EXPECT_EQ(focusedName(), s.to);
    }
    EXPECT_TRUE(ui().pressFocused());
    EXPECT_EQ(handlers->calls, std::vector<std::string>{"pause"});
    EXPECT_NE(
        ui().describe().find(
            R"("object":"A","handler":"pause","interactable":true,"rect":[100,100,100,40],"focused":true)"),
        std::string::npos)
        << ui().describe();
}

TEST_F(UiFocusTest, APanelShutsOutTheButtonsBehindItAndItsCancelButtonTakesTheBackKey) {
    Button& behind = addButton("Behind", "pause", {100, 100, 100, 40});
    EXPECT_FALSE(ui().pressCancel()) << "no cancel button: the back key is the game's";
    Object& panel = scene->createObject("Panel", canvasObject);
    panel.addComponent<RectLayout>().stretch();
    panel.addComponent<Image>();
    addButton("Ok", panel, "pause", {500, 400, 100, 40});
    Button& resume = addButton("Resume", panel, "resume", {500, 300, 100, 40});
    resume.setCancel(true);
    ui().moveFocus(Move::Up);
    EXPECT_EQ(focusedName(), "Ok") << "the panel's first button, not the one behind it";
    ui().moveFocus(Move::Up);
    EXPECT_EQ(focusedName(), "Resume");
    ui().moveFocus(Move::Up);
    EXPECT_EQ(focusedName(), "Resume") << "the covered button is out of reach";

    EXPECT_TRUE(ui().pressCancel());
    EXPECT_EQ(handlers->calls, std::vector<std::string>{"resume"});
    panel.setActive(false);
    EXPECT_EQ(ui().focused(), nullptr) << "a hidden focus is no focus";
    EXPECT_TRUE(ui().pressFocused()); // none: the first reachable one
    EXPECT_EQ(handlers->calls.back(), "pause");
    EXPECT_EQ(ui().focused(), &behind);
}

TEST_F(UiFocusTest, OnlyButtonsThatNeedThePointerFreeIt) {
    Button& pause = addButton("Pause", "pause");
    pause.setNeedsPointer(false);
    EXPECT_FALSE(ui().pointerWanted());
    Button& skip = addButton("Skip", "resume", {300, 300, 100, 40});
    EXPECT_TRUE(ui().pointerWanted());
    skip.setInteractable(false);
    EXPECT_FALSE(ui().pointerWanted());
    skip.setInteractable(true);
    skip.object().setActive(false);
    EXPECT_FALSE(ui().pointerWanted());
    // With only the pause button up, a key still reaches it.
    EXPECT_TRUE(ui().pressFocused());
    EXPECT_EQ(handlers->calls, std::vector<std::string>{"pause"});
}

} // namespace
} // namespace gw::test
