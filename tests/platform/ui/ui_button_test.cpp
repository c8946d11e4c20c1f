/*
 * Presses buttons by bound handler name, by object name and directly, and looks them up by pointer
 * position. The handlers object records the calls it receives, so a test can tell which button was
 * reached and how often. Returned flags and error strings cover buttons that cannot be pressed,
 * while the captured log covers presses whose handler or listener fails. The pointer test builds
 * up overlapping objects and canvases step by step, so each check depends on the state left by
 * those before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "ui_test_scene.h"

namespace gw::test {
namespace {

using ButtonPressTest = UiFixture;

// Every way a button can be out of reach, for both console routes.
TEST_F(ButtonPressTest, OnlyAShownInteractableButtonIsPressed) {
    struct Case {
        const char* what;
        // Puts a fresh, pressable button into the state under test. It gets the panel and canvas
        // too, because a button can be out of reach through its parents.
        std::function<void(Button&, Object& panel, Canvas&)> setUp;
        bool pressed;
        // The two routes fail differently. An inactive object is not found by name at all, whereas
        // a disabled button on an active object is found and then reported as not visible.
        const char* byHandlerError;
        const char* byObjectError;
    };
    const Case cases[] = {
        {"shown", [](Button&, Object&, Canvas&) {}, true, "", ""},
        {"object inactive", [](Button& b, Object&, Canvas&) { b.object().setActive(false); }, false,
         "no visible button bound to 'pause' (hidden: the one on 'PauseBtn')",
         "no active object named 'PauseBtn'"},
        {"parent panel inactive", [](Button&, Object& panel, Canvas&) { panel.setActive(false); }, false,
         "no visible button bound to 'pause'", "no active object named 'PauseBtn'"},
        {"button disabled", [](Button& b, Object&, Canvas&) { b.setEnabled(false); }, false,
         "no visible button bound to 'pause'", "the button on 'PauseBtn' is not visible"},
        {"canvas disabled", [](Button&, Object&, Canvas& c) { c.setEnabled(false); }, false,
         "no visible button bound to 'pause'", "the button on 'PauseBtn' is not visible"},
        {"not under a canvas", [](Button& b, Object&, Canvas&) { b.transform().setParent(nullptr); }, false,
         "no visible button bound to 'pause'", "the button on 'PauseBtn' is not visible"},
        {"not interactable", [](Button& b, Object&, Canvas&) { b.setInteractable(false); }, false,
         "the button bound to 'pause' is not interactable", "the button on 'PauseBtn' is not interactable"},
    };
    for (const Case& c : cases) {
        for (bool byHandler : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (byHandler ? " by handler" : " by object"));
            Object& panel = scene->createObject("Panel", canvasObject);
            Button& button = addButton("PauseBtn", panel, "pause");
            // Taken before setUp and the press, so the cleanup can ask whether the button still
            // exists without touching a dead reference.
            Handle<Object> buttonObject(button.object());
            c.setUp(button, panel, canvas);
            // The recorder is shared by all rows and both routes; clearing it lets the count below
            // be exactly 0 or 1.
            handlers->calls.clear();

            std::string error;
            const bool ok = byHandler ? ui().pressButton("pause", error) : ui().click("PauseBtn", error);
            EXPECT_EQ(ok, c.pressed);
            EXPECT_EQ(handlers->calls.size(), c.pressed ? 1u : 0u);
            const char* expected = byHandler ? c.byHandlerError : c.byObjectError;
            if (c.pressed)
                EXPECT_EQ(error, "");
            else
                EXPECT_NE(error.find(expected), std::string::npos) << error;

            engine.destroy(panel);
            // Destroying the panel takes its children along, but the "not under a canvas" row has
            // moved the button out of the panel. Left alive, it would be a second 'PauseBtn' in
            // later rounds.
            if (buttonObject) engine.destroy(*buttonObject);
            // The canvas belongs to the fixture and outlives the round, so the row that disables
            // it must not affect the next one.
            canvas.setEnabled(true);
        }
    }
}

TEST_F(ButtonPressTest, PressesTheShownButtonWhenAnotherWithTheSameHandlerIsHidden) {
    Object& pausePanel = scene->createObject("PausePanel", canvasObject);
    Object& successPanel = scene->createObject("SuccessPanel", canvasObject);
    // Both objects are called "MainMenu" but have different handlers, so the recorded call shows
    // which of the two was pressed.
    Button& hidden = addButton("MainMenu", pausePanel, "resume");
    Button& shown = addButton("MainMenu", successPanel, "pause");
    pausePanel.setActive(false);

    std::string error;
    EXPECT_TRUE(ui().click("MainMenu", error)) << error;
    EXPECT_EQ(handlers->calls, std::vector<std::string>{"pause"});

    // Both shown: the first in hierarchy order is pressed.
    pausePanel.setActive(true);
    EXPECT_TRUE(hidden.canPress() && shown.canPress());
    EXPECT_TRUE(ui().click("MainMenu", error)) << error;
    EXPECT_EQ(handlers->calls.back(), "resume");
}

TEST_F(ButtonPressTest, BoundHandlerRunsBeforeListenersAndAFailingCallEndsOnlyItself) {
    Button& button = addButton("Next", "pause");
    std::vector<std::string> order;
    // The handle is made while the object lives and the object is then destroyed, which leaves a
    // reference that fails when a listener uses it.
    Handle<Object> gone(create("Gone"));
    engine.destroy(*gone);
    // Records how many handler calls had been made when the listener ran. "first:1" therefore
    // proves that the bound handler came first.
    button.addListener([&] { order.push_back("first:" + std::to_string(handlers->calls.size())); });
    const auto removed = button.addListener([&] { order.push_back("removed"); });
    button.addListener([&] { (void)gone->name(); }); // a missing reference
    button.addListener([&] { order.push_back("last"); });
    button.removeListener(removed);

    EXPECT_TRUE(button.press());
    // The failing listener between these two adds one error to the log and does not keep "last"
    // from running.
    EXPECT_EQ(order, (std::vector<std::string>{"first:1", "last"}));
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
    EXPECT_TRUE(log.contains("Next.Button.onClick"));
}

TEST_F(ButtonPressTest, BrokenBindingsGiveAnErrorLineAndStillRunTheListeners) {
    Button& unknown = addButton("Rate", "rateUS");
    int listened = 0;
    unknown.addListener([&] { ++listened; });
    std::string error;
    // An unknown handler name still counts as a press: the result is true, the problem goes to the
    // log and the listener runs.
    EXPECT_TRUE(ui().pressButton("rateUS", error));
    EXPECT_TRUE(log.contains("Hud has no handler 'rateUS'")) << log.dump();

    Behaviour& owner = create("Owner").addComponent<Handlers>();
    // Rebinding replaces the handler but keeps the listeners, so the count reaches 2 after the
    // second press.
    unknown.bindOnClick(owner, "pause");
    engine.destroy(owner.object());
    EXPECT_TRUE(ui().click("Rate", error));
    EXPECT_TRUE(log.contains("the target of handler 'pause' is gone")) << log.dump();
    EXPECT_EQ(listened, 2);
    EXPECT_TRUE(handlers->calls.empty());
}

TEST_F(ButtonPressTest, AHandlerWithASceneArgumentIsPressedByNameAndOnlyWhileItsTargetLives) {
    std::vector<std::string> opened;
    Behaviour& menu = create("Menu").addComponent<Handlers>();
    for (const char* link : {"https://a.example/1", "https://a.example/2"}) {
        Button& promo = addButton("Promo", "");
        // The link is captured by value because the loop variable changes each round; the vector
        // is captured by reference because it outlives the buttons. Both buttons share one handler
        // name, and pressing by that name reaches the first.
        promo.bindOnClick(menu, "gamesPromotion", [&opened, link] { opened.push_back(link); });
    }
    std::string error;
    EXPECT_TRUE(ui().pressButton("gamesPromotion", error)) << error;
    EXPECT_EQ(opened, std::vector<std::string>{"https://a.example/1"});

    engine.destroy(menu.object());
    EXPECT_TRUE(ui().pressButton("gamesPromotion", error));
    // The stored function could still run, since it uses nothing of the menu, but it is skipped
    // once the bound target is destroyed.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.contains("the target of handler 'gamesPromotion' is gone")) << log.dump();
}

TEST_F(ButtonPressTest, PointerFindsTheTopmostButtonAndPanelsBlockWhatLiesBeneath) {
    Button& play = addButton("Play", "pause", {100, 100, 200, 80});
    Object& label = scene->createObject("Label", play.object());
    label.addComponent<Image>(); // fills the button: a click on it is a click on the button

    EXPECT_EQ(ui().buttonAt(150, 120), &play);
    EXPECT_EQ(ui().buttonAt(99, 120), nullptr);
    // The button spans x from 100 up to but not including 300, so 100 is the first column inside
    // and 300 the first one past it.
    EXPECT_EQ(ui().buttonAt(300, 120), nullptr); // right edge is outside

    // A later sibling covers the button: its image blocks unless told not to.
    Object& overlay = scene->createObject("Overlay", canvasObject);
    place(overlay, {0, 0, 1280, 720});
    Image& shade = overlay.addComponent<Image>();
    EXPECT_EQ(ui().buttonAt(150, 120), nullptr);
    shade.setBlocksPointer(false);
    EXPECT_EQ(ui().buttonAt(150, 120), &play);

    // A canvas of a higher sort order is on top whatever the creation order.
    Object& popupCanvas = create("Popup");
    popupCanvas.addComponent<Canvas>().setSortOrder(5);
    Button& ok = addButton("Ok", popupCanvas, "resume", {120, 110, 50, 20});
    canvas.setSortOrder(10);
    // The point (130, 115) lies within both buttons. Sort order 10 puts the fixture's canvas above
    // the popup's 5, and dropping it to 0 reverses that.
    EXPECT_EQ(ui().buttonAt(130, 115), &play);
    canvas.setSortOrder(0);
    EXPECT_EQ(ui().buttonAt(130, 115), &ok);

    // Scaled to nothing (a closed panel's buttons are at scale 0): not hit.
    ok.transform().setLocalScale({0, 0, 1});
    EXPECT_EQ(ui().buttonAt(130, 115), &play);
}

} // namespace
} // namespace gw::test
