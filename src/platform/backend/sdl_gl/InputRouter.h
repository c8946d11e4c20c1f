#pragma once
// SDL's keyboard, mouse, game controller, touch and window-focus events turned into the engine's Input
// under the names the player's input component reads (see kits/shooter/PlayerInput.h), UI button
// presses through UiSystem's hit test, and the pause and mute that go with losing focus.
//
// Axes are written only when what drives them changes, so a value set by the console (`move X Y`)
// stands until a key, stick or finger moves it again.
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "platform/backend/sdl_gl/UiGeometry.h"
#include "platform/core/Handle.h"
#include "platform/kits/touch/TouchControls.h"
#include "platform/math/Vector.h"

namespace gw {
class Engine;
class Button;
} // namespace gw

namespace gw::gl {

// The engine's name for a key: SDL's name in lower case ("w", "left shift", "space", "escape"); the
// back button is "escape" and the application key "menu". Empty for keys SDL cannot name.
std::string keyName(SDL_Keycode key);

// Pauses the game (time scale 0) and mutes it while the window is out of focus, and gives back what
// was there when focus returns, unless the game changed it meanwhile.
class FocusPause {
  public:
    void lost(Engine& engine);
    void gained(Engine& engine);

  private:
    bool paused_ = false;
    float savedTimeScale_ = 1;
    float savedVolume_ = 1;
};

class InputRouter {
  public:
    static constexpr float kMouseDegreesPerPixel = 0.15f;
    static constexpr float kTouchDegreesPerPixel = 0.25f;
    static constexpr float kStickDegreesPerSecond = 180;
    static constexpr float kStickDeadZone = 0.2f;

    explicit InputRouter(Engine& engine);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // Where the canvas lies in the window (window points, as SDL reports the mouse), and the window's size.
    void setView(CanvasMapping mapping, Vec2 windowSize);
    // While on, mouse motion turns the view and clicks fire and aim; while off, the mouse points at the UI.
    void setMouseLook(bool on) { mouseLook_ = on; }

    void handle(const SDL_Event& event);
    // Writes this frame's axes; called once before each engine frame with its real time.
    void beginFrame(float realSeconds);
    // Lets go of everything held (the console opened, the window lost focus).
    void releaseAll();

    // Shown once a finger has touched the screen, hidden while a game controller is connected; each
    // frame's beginFrame tells TouchControlsState, which the UI draws.
    bool touchControlsShown() const { return touchSeen_ && connected_ == 0; }
    const TouchLayout& touchLayout() const { return layout_; }
    // The stick's knob offset from its centre, in canvas pixels.
    Vec2 stickKnob() const { return stickOffset_; }
    int controllerCount() const { return connected_; }
    // The UI button under the mouse, for hover drawing; null when none or in mouse look.
    Button* hoveredButton() const;

  private:
    enum class FingerRole { None, Ui, Stick, Look, Fire, Aim, Use };
    enum class NavKey { None, Up, Down, Left, Right, Press, Back };
    bool navigate(NavKey key);
    struct Finger {
        SDL_FingerID id = 0;
        FingerRole role = FingerRole::None;
        Vec2 last;                    ///< canvas pixels
        Handle<Button> pressedButton; ///< role Ui: the button it went down on
    };

    void onKey(const SDL_KeyboardEvent& key, bool down);
    void onMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void onControllerButton(SDL_GameControllerButton button, bool down);
    void onControllerAxis(SDL_GameControllerAxis axis, Sint16 value);
    void onFinger(const SDL_TouchFingerEvent& finger);
    void press(const char* name, bool down);
    Vec2 fingerToCanvas(float nx, float ny) const;
    Button* buttonAt(Vec2 canvasPoint) const;
    void clickRelease(Handle<Button>& pressed, Vec2 canvasPoint);
    void writeAxis(const char* name, float value, float& last);

    Engine& engine_;
    CanvasMapping mapping_;
    Vec2 windowSize_{1280, 720};
    TouchLayout layout_;
    FocusPause focus_;
    bool mouseLook_ = false;
    Vec2 mouseCanvas_{-1, -1};
    Handle<Button> mousePressed_;
    // Held keyboard directions: a, d, w, s (arrows count as the same).
    std::array<bool, 4> keyDirection_{};
    Vec2 lookPending_{0, 0};      ///< degrees gathered since the last frame by the mouse
    Vec2 touchLookPending_{0, 0}; ///< ... by a finger on the look area
    Vec2 leftStick_{0, 0};
    Vec2 rightStick_{0, 0};
    float triggers_[2] = {0, 0}; ///< left (aim), right (fire)
    bool triggerHeld_[2] = {false, false};
    std::vector<SDL_GameController*> controllers_; ///< the ones SDL could open
    int connected_ = 0;                            ///< devices added and not removed
    std::vector<Finger> fingers_;
    bool touchSeen_ = false;
    Vec2 stickOffset_{0, 0};
    float lastHorizontal_ = 0, lastVertical_ = 0;
    std::vector<std::string> held_; ///< names this router pressed and has not released
};

} // namespace gw::gl
