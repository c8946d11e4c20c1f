/*
 * Turns fed presses, releases and axis values into state that readers poll by name or id. Down and
 * up are edges lasting until endFrame, which must therefore run after the frame's readers; held
 * persists across frames.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace gw {

// Looks up without interning, so asking for an unknown name adds no slot.
const Input::KeyState* Input::findKey(std::string_view key) const {
    auto it = keyIds_.find(key);
    return it == keyIds_.end() ? nullptr : &keys_[it->second];
}

bool Input::keyDown(std::string_view key) const {
    const KeyState* k = findKey(key);
    return k && k->down;
}

bool Input::keyHeld(std::string_view key) const {
    const KeyState* k = findKey(key);
    return k && k->held;
}

bool Input::keyUp(std::string_view key) const {
    const KeyState* k = findKey(key);
    return k && k->up;
}

float Input::axis(std::string_view name) const {
    auto it = axisIds_.find(name);
    return it == axisIds_.end() ? 0.0f : axes_[it->second];
}

void Input::press(std::string_view key) {
    KeyState& k = keys_[keyId(key)];
    // Pressing a key already held gives no second down edge.
    if (!k.held) k.down = true;
    k.held = true;
}

void Input::release(std::string_view key) {
    KeyState& k = keys_[keyId(key)];
    if (k.held) k.up = true;
    k.held = false;
}

void Input::tap(std::string_view key) {
    press(key);
    keys_[keyId(key)].tapped = true;
}

void Input::setAxis(std::string_view name, float value) { axes_[axisId(name)] = value; }

void Input::markAxisPerFrame(std::string_view name) {
    const Id id = axisId(name);
    if (std::find(perFrameAxes_.begin(), perFrameAxes_.end(), id) == perFrameAxes_.end())
        perFrameAxes_.push_back(id);
}

void Input::endFrame() {
    for (KeyState& k : keys_) {
        k.down = false;
        k.up = false;
        // Runs after the edges are cleared, so a tap in frame 1 reads down and held there, up in
        // frame 2, and nothing in frame 3.
        if (k.tapped) {
            k.tapped = false;
            k.held = false;
            k.up = true; // seen as released during the next frame
        }
    }
    for (const Id id : perFrameAxes_)
        axes_[id] = 0;
}

void Input::clear() {
    // Resets values in place, because ids are indices into these vectors.
    std::fill(keys_.begin(), keys_.end(), KeyState{});
    std::fill(axes_.begin(), axes_.end(), 0.0f);
}

} // namespace gw
