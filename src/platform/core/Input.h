#pragma once
// Input state for one frame, fed by the backend, the console and the bot alike.
// Keys by name ("escape", "menu", "w", "mouse0", ...); axes by name ("Horizontal", "Mouse X", ...).
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gw {

class Input {
  public:
    bool keyDown(std::string_view key) const; // went down this frame
    bool keyHeld(std::string_view key) const;
    bool keyUp(std::string_view key) const;  // released this frame
    float axis(std::string_view name) const; // 0 when never set

    // Feeding: press() counts as down this frame and held until release().
    void press(std::string_view key);
    void release(std::string_view key);
    void tap(std::string_view key); // down this frame, released after it
    void setAxis(std::string_view name, float value);
    // Frame end: clears the down/up edges, releases taps, zeroes the per-frame axes (mouse deltas).
    void endFrame();
    void markAxisPerFrame(std::string_view name); // zeroed at each frame end (look deltas)
    void clear();

  private:
    struct KeyState {
        bool held = false, down = false, up = false, tapped = false;
    };
    // Lookups by string_view without building a string: readers ask dozens of names every frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, KeyState, NameHash, std::equal_to<>> keys_;
    std::unordered_map<std::string, float, NameHash, std::equal_to<>> axes_;
    std::vector<std::string> perFrameAxes_;
};

} // namespace gw
