/*
 * Turns SDL's events into the engine's named presses and axes. handle() passes each event to the
 * handler of its device, which offers it to the UI where that applies and otherwise presses or
 * releases a name, or stores a stick, drag or key state. beginFrame() then sums the stored states
 * into the movement axes, writes the look gathered since the last call and empties it, so it
 * belongs after the frame's events. Names go through press(), whose list of held ones lets
 * releaseAll() undo them when the window loses focus, while FocusPause stops time and sound.
 * Whether mouse look is on decides if clicks, arrows and the pad reach the UI or the game.
 */
#include "platform/backend/sdl_gl/InputRouter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/kits/touch/TouchAxes.h"
#include "platform/math/MathUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace gw::gl {

// Names are SDL's own in lower case, so the left shift key is "left shift". The back key of a
// phone shares "escape" with the keyboard, so one binding covers both. A key SDL has no name for
// gives an empty string, which onKey() does not press.
std::string keyName(SDL_Keycode key) {
    if (key == SDLK_AC_BACK) return "escape";
    if (key == SDLK_APPLICATION || key == SDLK_MENU) return "menu";
    std::string name = SDL_GetKeyName(key);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void FocusPause::lost(Engine& engine) {
    // Losing focus and going to the background can both be reported for one departure. Without
    // this check the second call would save the zeros set by the first, and gained() would bring
    // back a stopped, silent game.
    if (paused_) return;
    paused_ = true;
    savedTimeScale_ = engine.time().timeScale;
    engine.setTimeScale(0, "window");
    Mixer& mixer = engine.system<AudioSystem>().mixer();
    savedVolume_ = mixer.masterVolume();
    mixer.setMasterVolume(0);
}

void FocusPause::gained(Engine& engine) {
    if (!paused_) return;
    paused_ = false;
    // The game may have paused or resumed on its own while away (a console command, a quit): keep that.
    if (engine.time().timeScale == 0) engine.setTimeScale(savedTimeScale_, "window");
    Mixer& mixer = engine.system<AudioSystem>().mixer();
    if (mixer.masterVolume() == 0) mixer.setMasterVolume(savedVolume_);
}

InputRouter::InputRouter(Engine& engine) : engine_(engine) {
    Input& in = engine_.input();
    // Look values are movements rather than positions: left standing, one mouse move would go on
    // turning the view in the frames after it.
    for (const char* axis :
         {"Mouse X", "Mouse Y", "Touch Look X", "Touch Look Y", "Pad Look X", "Pad Look Y"})
        in.markAxisPerFrame(axis);
}

InputRouter::~InputRouter() {
    for (SDL_GameController* c : controllers_)
        SDL_GameControllerClose(c);
}

// Mouse and finger events are converted with these as they arrive, so a new window size has to be
// set before the events that follow it are handled.
void InputRouter::setView(CanvasMapping mapping, Vec2 windowSize) {
    mapping_ = mapping;
    windowSize_ = windowSize;
}

// A name is listed in held_ once however often it goes down. Releasing one that is not listed does
// no harm to the list, which matters for keys whose press was taken by the UI and whose release
// still comes here.
void InputRouter::press(const char* name, bool down) {
    Input& in = engine_.input();
    auto it = std::find(held_.begin(), held_.end(), name);
    if (down) {
        in.press(name);
        if (it == held_.end()) held_.emplace_back(name);
    } else {
        in.release(name);
        if (it != held_.end()) held_.erase(it);
    }
}

// The releases of keys and fingers may never arrive once focus is elsewhere, so everything is let
// go here. The last written movement values are left alone on purpose of the comparison in
// writeAxis(): the next beginFrame() sees the sum change to 0 and writes it.
void InputRouter::releaseAll() {
    Input& in = engine_.input();
    for (const std::string& name : held_)
        in.release(name);
    held_.clear();
    keyDirection_ = {};
    leftStick_ = rightStick_ = {0, 0};
    triggers_[0] = triggers_[1] = 0;
    // Cleared without calling press(), as the triggers' "aim" and "fire" were in held_ and have
    // just been released.
    triggerHeld_[0] = triggerHeld_[1] = false;
    // Fingers still on the glass are forgotten; their later motions and lifts find no entry and
    // are ignored until they touch down anew.
    fingers_.clear();
    stickOffset_ = {0, 0};
    mousePressed_ = nullptr;
    lookPending_ = {0, 0};
    touchLookPending_ = {0, 0};
}

Button* InputRouter::buttonAt(Vec2 p) const {
    const UiSystem* ui = engine_.findSystem<UiSystem>();
    return ui ? ui->buttonAt(p.x, p.y) : nullptr;
}

Button* InputRouter::hoveredButton() const { return mouseLook_ ? nullptr : buttonAt(mouseCanvas_); }

// A click is a press and a release on the same button; press() refuses one that is not interactable.
void InputRouter::clickRelease(Handle<Button>& pressed, Vec2 p) {
    // The handle is emptied before the button is pressed, and also when the release misses, so one
    // press can give at most one click.
    Button* down = pressed.get();
    pressed = nullptr;
    if (down && buttonAt(p) == down) down->press();
}

void InputRouter::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        onKey(e.key, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // SDL can also report touches as mouse events under this id; taking both would count a tap
        // twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // fingers are handled as fingers
        mouseCanvas_ = mapping_.toCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        // Several motions may come in one frame, so they add up until beginFrame(). Up is positive
        // for the look and negative in SDL: a move with xrel 3 and yrel -2 adds (3, 2) times the
        // degrees per pixel.
        if (mouseLook_)
            lookPending_ =
                lookPending_ + Vec2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)} *
                                   kMouseDegreesPerPixel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        onMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        TouchAxes::feedDelta(engine_.input(), TouchAxes::kScrollWheel, e.wheel.preciseY);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is its index, for a removed one its instance id, hence the
        // search by joystick instance below. The count goes up even if the controller cannot be
        // opened.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
        ++connected_;
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](SDL_GameController* c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which;
        });
        if (it != controllers_.end()) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
        }
        if (connected_ > 0) --connected_;
        // Whatever it held lets go.
        leftStick_ = rightStick_ = {0, 0};
        for (int i = 0; i < 2; ++i)
            if (triggerHeld_[i]) press(i == 0 ? "aim" : "fire", false);
        triggers_[0] = triggers_[1] = 0;
        triggerHeld_[0] = triggerHeld_[1] = false;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        onControllerButton(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                           e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        onControllerAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        onFinger(e.tfinger);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Held names are released first, then time is stopped.
            releaseAll();
            focus_.lost(engine_);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focus_.gained(engine_);
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        releaseAll();
        focus_.lost(engine_);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        focus_.gained(engine_);
        break;
    default:
        break;
    }
}

// While the pointer is free, arrows move the UI's focus, Enter presses it and the back key presses the
// panel's cancel button; true when the UI took the key. A back key with no cancel button up goes on to
// the game (it pauses play, or means what the menu makes it mean).
bool InputRouter::navigate(NavKey key) {
    if (mouseLook_) return false;
    UiSystem* ui = engine_.findSystem<UiSystem>();
    if (!ui) return false;
    switch (key) {
    case NavKey::Up:
        return ui->moveFocus(UiSystem::FocusMove::Up);
    case NavKey::Down:
        return ui->moveFocus(UiSystem::FocusMove::Down);
    case NavKey::Left:
        return ui->moveFocus(UiSystem::FocusMove::Left);
    case NavKey::Right:
        return ui->moveFocus(UiSystem::FocusMove::Right);
    case NavKey::Press:
        return ui->pressFocused();
    case NavKey::Back:
        return ui->pressCancel();
    case NavKey::None:
        break;
    }
    return false;
}

void InputRouter::onKey(const SDL_KeyboardEvent& key, bool down) {
    // Auto-repeat is dropped, so holding an arrow moves the focus one step and holding a key is
    // one press.
    if (key.repeat) return;
    const SDL_Keycode code = key.keysym.sym;
    if (down) {
        const NavKey nav = code == SDLK_UP                                ? NavKey::Up
                           : code == SDLK_DOWN                            ? NavKey::Down
                           : code == SDLK_LEFT                            ? NavKey::Left
                           : code == SDLK_RIGHT                           ? NavKey::Right
                           : code == SDLK_RETURN || code == SDLK_KP_ENTER ? NavKey::Press
                           : code == SDLK_ESCAPE || code == SDLK_AC_BACK  ? NavKey::Back
                                                                          : NavKey::None;
        // Only presses are offered to the UI. One that it refuses goes on to the game under its
        // usual name.
        if (nav != NavKey::None && navigate(nav)) return;
    }
    // The slots are 0 left, 1 right, 2 up and 3 down, the order in which beginFrame() reads them.
    // A letter and its arrow share a slot.
    int direction = -1;
    switch (code) {
    case SDLK_a:
    case SDLK_LEFT:
        direction = 0;
        break;
    case SDLK_d:
    case SDLK_RIGHT:
        direction = 1;
        break;
    case SDLK_w:
    case SDLK_UP:
        direction = 2;
        break;
    case SDLK_s:
    case SDLK_DOWN:
        direction = 3;
        break;
    default:
        break;
    }
    if (direction >= 0) keyDirection_[static_cast<std::size_t>(direction)] = down;
    // Movement keys are pressed by name as well, so W both sets slot 2 and presses "w".
    const std::string name = keyName(code);
    if (!name.empty()) press(name.c_str(), down);
}

void InputRouter::onMouseButton(const SDL_MouseButtonEvent& b, bool down) {
    const Vec2 p = mapping_.toCanvas({static_cast<float>(b.x), static_cast<float>(b.y)});
    // While mouse look is on, clicks leave the stored pointer position alone.
    if (!mouseLook_) mouseCanvas_ = p;
    const char* name = b.button == SDL_BUTTON_LEFT     ? "mouse0"
                       : b.button == SDL_BUTTON_RIGHT  ? "mouse1"
                       : b.button == SDL_BUTTON_MIDDLE ? "mouse2"
                                                       : nullptr;
    if (!name) return;
    if (b.button == SDL_BUTTON_LEFT && !mouseLook_) {
        if (down) {
            if (Button* button = buttonAt(p)) {
                mousePressed_ = Handle<Button>(*button);
                return; // a click on the UI is not a shot
            }
        } else if (mousePressed_) {
            // A press that began on a button keeps its release from the game wherever it ends, so
            // dragging off the button cancels the click. A press that began off the UI left no
            // button here, and its release goes on as "mouse0" even over a button.
            clickRelease(mousePressed_, p);
            return;
        }
    }
    press(name, down);
}

void InputRouter::onControllerButton(SDL_GameControllerButton button, bool down) {
    if (down) {
        const NavKey nav = button == SDL_CONTROLLER_BUTTON_DPAD_UP      ? NavKey::Up
                           : button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? NavKey::Down
                           : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT  ? NavKey::Left
                           : button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? NavKey::Right
                           : button == SDL_CONTROLLER_BUTTON_A          ? NavKey::Press
                           : button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_BACK ||
                                   button == SDL_CONTROLLER_BUTTON_START
                               ? NavKey::Back
                               : NavKey::None;
        // In play navigate() refuses at once, so D-pad up becomes "weapon1"; with the pointer free
        // it moves the focus, and falls through to the same name when the UI does not take it.
        if (nav != NavKey::None && navigate(nav)) return;
        // On menus and panels B goes back like Escape; in play it crouches.
        if (!mouseLook_ && button == SDL_CONTROLLER_BUTTON_B) {
            press("escape", true);
            return;
        }
    } else if (!mouseLook_ && button == SDL_CONTROLLER_BUTTON_B) {
        press("escape", false);
        return;
    }
    const char* name = nullptr;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        name = "jump";
        break;
    case SDL_CONTROLLER_BUTTON_B:
        name = "crouch";
        break;
    case SDL_CONTROLLER_BUTTON_X:
        name = "reload";
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        name = "view";
        break;
    case SDL_CONTROLLER_BUTTON_BACK:
        name = "escape";
        break;
    case SDL_CONTROLLER_BUTTON_START:
        name = "escape"; // pauses play
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        name = "sprint";
        break;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        name = "melee";
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        name = "grenade";
        break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        name = "use";
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        name = "prone";
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        name = "weapon1";
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        name = "weapon2";
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        name = "weapon3";
        break;
    default:
        break;
    }
    if (name) press(name, down);
}

void InputRouter::onControllerAxis(SDL_GameControllerAxis axis, Sint16 raw) {
    // The raw range is lopsided: -32768 / 32767 is slightly below -1, which the clamp takes off.
    const float v = math::clamp(static_cast<float>(raw) / 32767.0f, -1, 1);
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        leftStick_.x = v;
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        leftStick_.y = -v;
        break; // SDL's y runs down
    case SDL_CONTROLLER_AXIS_RIGHTX:
        rightStick_.x = v;
        break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        rightStick_.y = -v;
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
        const int i = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
        triggers_[i] = v;
        // Two thresholds, so a trigger resting near one does not chatter.
        if (!triggerHeld_[i] && v > 0.5f) {
            triggerHeld_[i] = true;
            press(i == 0 ? "aim" : "fire", true);
        } else if (triggerHeld_[i] && v < 0.3f) {
            triggerHeld_[i] = false;
            press(i == 0 ? "aim" : "fire", false);
        }
        break;
    }
    default:
        break;
    }
}

// SDL gives finger positions as fractions of the window: (0.5, 0.5) in a window of 1280 x 720 is
// the pixel (640, 360), which the mapping then takes to the canvas.
Vec2 InputRouter::fingerToCanvas(float nx, float ny) const {
    return mapping_.toCanvas({nx * windowSize_.x, ny * windowSize_.y});
}

// A finger's role is chosen where it lands and kept until it lifts. One that slides off the fire
// control therefore goes on firing, and a look drag may cross other controls without pressing
// them.
void InputRouter::onFinger(const SDL_TouchFingerEvent& f) {
    touchSeen_ = true;
    const Vec2 p = fingerToCanvas(f.x, f.y);
    auto it =
        std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& x) { return x.id == f.fingerId; });
    if (f.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) return; // a repeated down: keep the first role
        Finger finger{f.fingerId, FingerRole::None, p, nullptr};
        // The order settles overlaps: UI buttons come before the touch controls, and the look
        // area, being everything right of a line, comes last so that it does not swallow the
        // controls lying in it.
        if (Button* button = buttonAt(p)) {
            finger.role = FingerRole::Ui;
            finger.pressedButton = Handle<Button>(*button);
        } else if (touchControlsShown()) {
            if (layout_.fire.contains(p)) {
                finger.role = FingerRole::Fire;
                press("fire", true);
            } else if (layout_.aim.contains(p)) {
                finger.role = FingerRole::Aim;
                press("aim", true);
            } else if (layout_.use.contains(p)) {
                finger.role = FingerRole::Use;
                press("use", true);
            } else if (layout_.moveStick.contains(p)) {
                finger.role = FingerRole::Stick;
                stickOffset_ = p - layout_.moveStick.centre;
            } else if (p.x >= layout_.lookAreaLeft) {
                finger.role = FingerRole::Look;
            }
        }
        // A finger that hit nothing is stored too, with no role, so its motions and lift are
        // matched and do nothing.
        fingers_.push_back(finger);
        return;
    }
    if (it == fingers_.end()) return;
    Finger& finger = *it;
    if (f.type == SDL_FINGERMOTION) {
        if (finger.role == FingerRole::Stick) {
            stickOffset_ = p - layout_.moveStick.centre;
        } else if (finger.role == FingerRole::Look) {
            // Canvas y runs down, so it is turned over: from (500, 300) to (510, 290) adds (10,
            // 10) times the degrees per pixel. Measuring from the last position, not the first,
            // counts each stretch of the drag once.
            touchLookPending_ =
                touchLookPending_ + Vec2{p.x - finger.last.x, finger.last.y - p.y} * kTouchDegreesPerPixel;
        }
        finger.last = p;
        return;
    }
    switch (finger.role) {
    case FingerRole::Ui:
        clickRelease(finger.pressedButton, p);
        break;
    case FingerRole::Stick:
        // The stick springs back to its centre when the finger lifts.
        stickOffset_ = {0, 0};
        break;
    case FingerRole::Fire:
        press("fire", false);
        break;
    case FingerRole::Aim:
        press("aim", false);
        break;
    case FingerRole::Use:
        press("use", false);
        break;
    default:
        break;
    }
    fingers_.erase(it);
}

void InputRouter::writeAxis(const char* name, float value, float& last) {
    // An unchanged value is not written again, so an axis set from elsewhere keeps its value until
    // the devices' sum next changes.
    if (value == last) return;
    last = value;
    engine_.input().setAxis(name, value);
}

void InputRouter::beginFrame(float realSeconds) {
    // Cuts small values to 0 and passes larger ones as they are, without stretching the rest of
    // the range.
    auto deadZone = [](float v) { return std::abs(v) < kStickDeadZone ? 0.0f : v; };
    // The stick's knob stays inside its ring; its reach is the ring's radius.
    const float reach = layout_.moveStick.radius;
    // With a reach of 100, an offset of (150, 200) becomes (1.5, 2), of length 2.5, and is cut to
    // (0.6, 0.8); the knob is then put at (60, 80). The direction is kept, and the stored offset
    // stays limited until the finger moves again.
    Vec2 touch = stickOffset_ / reach;
    if (const float len = touch.length(); len > 1) touch = touch / len;
    stickOffset_ = touch * reach;
    // Opposite keys held together cancel out to 0.
    const float keysX = (keyDirection_[1] ? 1.0f : 0.0f) - (keyDirection_[0] ? 1.0f : 0.0f);
    const float keysY = (keyDirection_[2] ? 1.0f : 0.0f) - (keyDirection_[3] ? 1.0f : 0.0f);
    // Keys, pad and touch add up and are held within one device's range, so a key with a
    // half-tilted stick the same way still gives 1. The touch offset's y is subtracted because it
    // runs down the canvas.
    writeAxis("Horizontal", math::clamp(keysX + deadZone(leftStick_.x) + touch.x, -1, 1), lastHorizontal_);
    writeAxis("Vertical", math::clamp(keysY + deadZone(leftStick_.y) - touch.y, -1, 1), lastVertical_);

    // Each device has its own look axes, so the look component can weigh them by their own sensitivity.
    const Vec2 pad =
        Vec2{deadZone(rightStick_.x), deadZone(rightStick_.y)} * (kStickDegreesPerSecond * realSeconds);
    // Per-frame axes: the engine zeroes them after each frame, so only a move is written.
    Input& in = engine_.input();
    auto write = [&in](const char* x, const char* y, Vec2 look) {
        if (look.x != 0) in.setAxis(x, look.x);
        if (look.y != 0) in.setAxis(y, look.y);
    };
    TouchControlsState& controls = engine_.system<TouchControlsState>();
    controls.setShown(touchControlsShown());
    // Comes after the offset was limited above, so the knob is shown inside its ring.
    controls.setKnob(stickOffset_);
    write("Mouse X", "Mouse Y", lookPending_);
    write("Touch Look X", "Touch Look Y", touchLookPending_);
    write("Pad Look X", "Pad Look Y", pad);
    // Emptied once written, or the next frame would turn the view by the same movement again.
    lookPending_ = touchLookPending_ = {0, 0};
}

} // namespace gw::gl
