#pragma once
// Input state for one frame, fed by the backend, the console and the bot alike.
// Keys by name ("escape", "menu", "w", "mouse0", ...); axes by name ("Horizontal", "Mouse X", ...).
// A reader that asks the same names every frame resolves them to ids once (keyId, axisId) and reads by
// id: an id stays valid, naming the same key or axis, for the life of its Input.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gw {

class Input {
  public:
    using Id = std::uint32_t;

    bool keyDown(std::string_view key) const; // went down this frame
    bool keyHeld(std::string_view key) const;
    bool keyUp(std::string_view key) const;  // released this frame
    float axis(std::string_view name) const; // 0 when never set

    // The id of a key or axis name; a name never fed yet gets one too (and reads as never pressed, 0).
    Id keyId(std::string_view key) const { return intern(keyIds_, keys_, key); }
    Id axisId(std::string_view name) const { return intern(axisIds_, axes_, name); }
    bool keyDown(Id key) const { return keys_[key].down; }
    bool keyHeld(Id key) const { return keys_[key].held; }
    bool keyUp(Id key) const { return keys_[key].up; }
    float axis(Id name) const { return axes_[name]; }

    // Feeding: press() counts as down this frame and held until release().
    void press(std::string_view key);
    void release(std::string_view key);
    void tap(std::string_view key); // down this frame, released after it
    void setAxis(std::string_view name, float value);
    // Frame end: clears the down/up edges, releases taps, zeroes the per-frame axes (mouse deltas).
    void endFrame();
    void markAxisPerFrame(std::string_view name); // zeroed at each frame end (look deltas)
    // Everything released and every axis 0; ids stay valid.
    void clear();

  private:
    struct KeyState {
        bool held = false, down = false, up = false, tapped = false;
    };
    // Lookups by string_view without building a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using Ids = std::unordered_map<std::string, Id, NameHash, std::equal_to<>>;
    // Looking a name up for reading may give it its slot: that changes nothing anyone can read.
    template <class State> static Id intern(Ids& ids, std::vector<State>& states, std::string_view name) {
        auto it = ids.find(name);
        if (it != ids.end()) return it->second;
        const auto id = static_cast<Id>(states.size());
        states.emplace_back();
        ids.emplace(std::string(name), id);
        return id;
    }
    const KeyState* findKey(std::string_view key) const;

    mutable Ids keyIds_, axisIds_;
    mutable std::vector<KeyState> keys_;
    mutable std::vector<float> axes_;
    std::vector<Id> perFrameAxes_;
};

} // namespace gw
