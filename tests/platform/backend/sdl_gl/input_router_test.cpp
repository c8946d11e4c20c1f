/*
 * Feeds hand-built SDL events to an input router and checks what comes out in the engine's named
 * keys and axes, in UI button presses, and in the time scale and master volume. Small builders
 * make zeroed events with just the fields a test needs, so no window or device has to produce
 * them. The fixture owns one router over its engine, and key and button state can be read straight
 * after handle(). Movement and look axes are read after beginFrame(), and before engine.step()
 * where the value lasts a single frame.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/backend/sdl_gl/InputRouter.h"
#include "platform/core/Object.h"
#include "platform/kits/touch/TouchAxes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "support/EngineFixture.h"

namespace gw::gl {
namespace {

SDL_Event keyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event mouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL reports touches as fractions of the window, so the canvas point is divided by the window
// size: {900, 200} becomes about {0.703, 0.278}. The event's own dx and dy stay 0, so a drag shows
// only as the difference between two positions of the same finger id.
SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 canvasPoint) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = canvasPoint.x / 1280.0f; // the window is the canvas's size
    e.tfinger.y = canvasPoint.y / 720.0f;
    return e;
}

SDL_Event controllerButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

SDL_Event controllerAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class InputRouterTest : public test::EngineFixture {
  protected:
    InputRouterTest() : router(engine) {
        // Window and canvas have the same size, so a mouse position in pixels is also a canvas
        // position and the tests can use one set of numbers for both.
        router.setView(CanvasMapping::fit({1280, 720}, {1280, 720}), {1280, 720});
    }

    // The router writes before the engine frame; the frame's end clears the edges.
    void frame() {
        router.beginFrame(1.0f / 60.0f);
        engine.step(1.0f / 60.0f);
    }
    Input& in() { return engine.input(); }

    // With anchors and pivot at zero, the given position is the button's corner nearest the
    // origin: {100, 100} with size {200, 80} covers x 100 to 300 and y 100 to 180. Every button
    // made here adds to the same press counter.
    Button& makeButton(Vec2 at, Vec2 size) {
        Object& canvas = create("Canvas");
        canvas.addComponent<Canvas>();
        Object& o = scene->createObject("Button", canvas);
        RectLayout& rect = o.addComponent<RectLayout>();
        rect.setAnchors({0, 0}, {0, 0});
        rect.setPivot({0, 0});
        rect.setAnchoredPosition(at);
        rect.setSize(size);
        o.addComponent<Image>();
        Button& b = o.addComponent<Button>();
        b.addListener([this] { ++presses; });
        return b;
    }

    // Holds on to the base fixture's engine, which is built before this member and destroyed after
    // it.
    InputRouter router;
    int presses = 0;
};

TEST(KeyName, UsesTheNamesThePlayerInputReads) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_w, "w"},
        {SDLK_LSHIFT, "left shift"},
        {SDLK_SPACE, "space"},
        {SDLK_ESCAPE, "escape"},
        {SDLK_AC_BACK, "escape"},
        {SDLK_MENU, "menu"},
        {SDLK_APPLICATION, "menu"},
        {SDLK_TAB, "tab"},
        {SDLK_1, "1"},
        {SDLK_q, "q"},
        {SDLK_f, "f"},
        {SDLK_c, "c"},
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(keyName(key), name);
}

TEST_F(InputRouterTest, KeysDriveTheMoveAxesWithoutOverridingTheConsole) {
    router.handle(keyEvent(SDLK_w, true));
    router.handle(keyEvent(SDLK_d, true));
    router.handle(keyEvent(SDLK_LSHIFT, true));
    // Only the first half of frame() runs here, because the key-down edge checked below would be
    // gone after the engine step.
    router.beginFrame(1.0f / 60.0f);
    EXPECT_EQ(in().axis("Vertical"), 1);
    EXPECT_EQ(in().axis("Horizontal"), 1);
    EXPECT_TRUE(in().keyDown("w"));
    EXPECT_TRUE(in().keyHeld("left shift"));
    engine.step(1.0f / 60.0f);

    // D is still held from the first frame, so the two directions cancel to 0.
    router.handle(keyEvent(SDLK_a, true)); // both sideways keys: no sideways move
    router.handle(keyEvent(SDLK_w, false));
    frame();
    EXPECT_EQ(in().axis("Horizontal"), 0);
    EXPECT_EQ(in().axis("Vertical"), 0);

    // The console's `move` stands while no key changes what the router would write.
    in().setAxis("Vertical", -0.5f);
    // W is already up, so the router's own value stays 0 from frame to frame. Two frames show that
    // it does not write that unchanged 0 over the console's value later either.
    frame();
    frame();
    EXPECT_EQ(in().axis("Vertical"), -0.5f);
    router.handle(keyEvent(SDLK_LSHIFT, false));
    EXPECT_FALSE(in().keyHeld("left shift"));
}

TEST_F(InputRouterTest, MouseLooksOnlyInMouseLookAndClicksUiButtonsOtherwise) {
    makeButton({100, 100}, {200, 80});
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 10;
    motion.motion.xrel = 20;
    motion.motion.yrel = 10;
    router.handle(motion);
    router.beginFrame(1.0f / 60.0f);
    EXPECT_EQ(in().axis("Mouse X"), 0); // pointing at the UI, not looking
    engine.step(1.0f / 60.0f);

    // A click is a press and a release on the button; one released elsewhere is no click.
    router.handle(mouseButton(150, 120, true));
    // The release is at a different point from the press but still inside the button, so it counts
    // as the one click.
    router.handle(mouseButton(160, 130, false));
    router.handle(mouseButton(150, 120, true));
    router.handle(mouseButton(600, 600, false));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(in().keyHeld("mouse0")); // a click on the UI is not a shot
    router.handle(mouseButton(600, 600, true));
    EXPECT_TRUE(in().keyHeld("mouse0"));
    router.handle(mouseButton(600, 600, false));

    // From here the same point over the button goes to the game: the press becomes mouse0 and the
    // press count stays at 1.
    router.setMouseLook(true);
    router.handle(motion);
    router.handle(mouseButton(150, 120, true));
    router.handle(mouseButton(150, 120, true, SDL_BUTTON_RIGHT));
    router.beginFrame(1.0f / 60.0f);
    // The result is 20 pixels' worth, not 40: the same motion sent before mouse look was switched
    // on has not been saved up.
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 20 * InputRouter::kMouseDegreesPerPixel);
    EXPECT_FLOAT_EQ(in().axis("Mouse Y"),
                    -10 * InputRouter::kMouseDegreesPerPixel); // down the screen looks down
    EXPECT_TRUE(in().keyDown("mouse0"));
    EXPECT_TRUE(in().keyHeld("mouse1"));
    EXPECT_EQ(presses, 1);
    engine.step(1.0f / 60.0f);
    EXPECT_EQ(in().axis("Mouse X"), 0); // a look delta lasts one frame

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Only the precise field is filled in and the whole-step y stays 0, so the expected 2 must
    // come from preciseY.
    wheel.wheel.preciseY = 2;
    router.handle(wheel);
    EXPECT_EQ(in().axis(TouchAxes::kScrollWheel), 2);
}

TEST_F(InputRouterTest, ControllerButtonsSticksAndTriggersFeedTheActionNames) {
    router.handle(controllerButton(SDL_CONTROLLER_BUTTON_A, true));
    router.handle(controllerButton(SDL_CONTROLLER_BUTTON_BACK, true));
    // SDL's stick y is negative when pushed away from the player, so the sign is turned round to
    // give Vertical 1. The 3000 on the next line is about 0.09 of full travel and reads as exactly
    // 0.
    router.handle(controllerAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767)); // pushed forward
    router.handle(controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000));   // inside the dead zone
    router.handle(controllerAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    // A stick gives a turning rate, so its look value grows with the frame time: full deflection
    // for half a second is half the degrees per second.
    router.beginFrame(0.5f);
    EXPECT_TRUE(in().keyHeld("jump"));
    EXPECT_TRUE(in().keyDown("escape"));
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 1);
    EXPECT_EQ(in().axis("Horizontal"), 0);
    EXPECT_NEAR(in().axis("Pad Look X"), InputRouter::kStickDegreesPerSecond * 0.5f, 1e-3f);

    // The trigger fires past half way and lets go only below 0.3, so a resting finger does not chatter.
    const std::pair<Sint16, bool> trigger[] = {{10000, false}, {20000, true}, {12000, true}, {9000, false}};
    for (const auto& [value, fire] : trigger) {
        router.handle(controllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, value));
        EXPECT_EQ(in().keyHeld("fire"), fire) << value;
    }
}

TEST_F(InputRouterTest, TouchControlsMoveLookFireAndHideWhileAControllerIsConnected) {
    const TouchLayout& layout = router.touchLayout();
    EXPECT_FALSE(router.touchControlsShown()); // no finger yet
    router.handle(finger(SDL_FINGERDOWN, 1, layout.fire.centre));
    EXPECT_TRUE(router.touchControlsShown());
    EXPECT_TRUE(in().keyHeld("fire"));
    router.handle(finger(SDL_FINGERDOWN, 2, layout.moveStick.centre));
    router.handle(finger(SDL_FINGERMOTION, 2, layout.moveStick.centre + Vec2{0, -500})); // far past the ring
    // This finger lands away from the fire button and the stick, so it steers the look: 900 to 940
    // is a drag of 40 canvas pixels.
    router.handle(finger(SDL_FINGERDOWN, 3, {900, 200}));
    router.handle(finger(SDL_FINGERMOTION, 3, {940, 200}));
    router.beginFrame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 1); // up the screen is forward, clamped to the ring
    EXPECT_FLOAT_EQ(in().axis("Touch Look X"), 40 * InputRouter::kTouchDegreesPerPixel);
    engine.step(1.0f / 60.0f);

    // Fingers are told apart by id, so lifting 1 and 2 releases fire and the stick while finger 3
    // is still down.
    router.handle(finger(SDL_FINGERUP, 1, layout.fire.centre));
    router.handle(finger(SDL_FINGERUP, 2, layout.moveStick.centre));
    frame();
    EXPECT_FALSE(in().keyHeld("fire"));
    EXPECT_EQ(in().axis("Vertical"), 0);

    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    router.handle(added);
    EXPECT_FALSE(router.touchControlsShown());
    router.handle(finger(SDL_FINGERDOWN, 4, layout.fire.centre));
    EXPECT_FALSE(in().keyHeld("fire")); // hidden controls do nothing
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // The controls come back without a new touch, so the router still knows that a finger has been
    // used.
    router.handle(removed);
    EXPECT_TRUE(router.touchControlsShown());
}

TEST_F(InputRouterTest, AFingerOnAUiButtonClicksItInsteadOfTheControls) {
    const TouchLayout& layout = router.touchLayout();
    // Taking half the size off the centre puts the middle of the 40 by 40 button exactly on the
    // fire control, so one touch hits both and the button has to win.
    Button& b = makeButton(layout.fire.centre - Vec2{20, 20}, {40, 40}); // over the fire button
    router.handle(finger(SDL_FINGERDOWN, 1, {10, 10}));                  // controls now shown
    router.handle(finger(SDL_FINGERUP, 1, {10, 10}));
    router.handle(finger(SDL_FINGERDOWN, 2, layout.fire.centre));
    EXPECT_FALSE(in().keyHeld("fire"));
    router.handle(finger(SDL_FINGERUP, 2, layout.fire.centre));
    EXPECT_EQ(presses, 1);
    b.setInteractable(false);
    router.handle(finger(SDL_FINGERDOWN, 3, layout.fire.centre));
    router.handle(finger(SDL_FINGERUP, 3, layout.fire.centre));
    EXPECT_EQ(presses, 1);
}

TEST_F(InputRouterTest, LosingFocusPausesAndMutesUntilItComesBack) {
    Mixer& mixer = engine.system<AudioSystem>().mixer();
    mixer.setMasterVolume(0.8f);
    engine.setTimeScale(0.5f);
    router.handle(keyEvent(SDLK_w, true));
    router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(engine.time().timeScale, 0);
    EXPECT_EQ(mixer.masterVolume(), 0);
    EXPECT_FALSE(in().keyHeld("w"));                        // nothing stays held while away
    // Saving again at this point would record the paused 0 and the muted 0, and the return of
    // focus would then restore silence and a stopped clock.
    router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)); // twice: the first values are kept
    router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(engine.time().timeScale, 0.5f);
    EXPECT_FLOAT_EQ(mixer.masterVolume(), 0.8f);

    // A change made while away (the console, the game) stands when focus returns.
    router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The scale is no longer the 0 that losing focus left, so the return keeps 2 instead of the
    // earlier 0.5. The volume was not touched meanwhile and is restored on its own.
    engine.setTimeScale(2);
    router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(engine.time().timeScale, 2);
    EXPECT_FLOAT_EQ(mixer.masterVolume(), 0.8f);
}

} // namespace
} // namespace gw::gl
