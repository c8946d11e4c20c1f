#include "platform/core/Input.h"

#include <algorithm>

namespace gw {

bool Input::keyDown(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.down;
}

bool Input::keyHeld(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.held;
}

bool Input::keyUp(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.up;
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::press(std::string_view key) {
    KeyState& k = keys_[std::string(key)];
    if (!k.held) k.down = true;
    k.held = true;
}

void Input::release(std::string_view key) {
    KeyState& k = keys_[std::string(key)];
    if (k.held) k.up = true;
    k.held = false;
}

void Input::tap(std::string_view key) {
    press(key);
    keys_[std::string(key)].tapped = true;
}

void Input::setAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }

void Input::markAxisPerFrame(std::string_view name) {
    if (std::find(perFrameAxes_.begin(), perFrameAxes_.end(), name) == perFrameAxes_.end())
        perFrameAxes_.emplace_back(name);
}

void Input::endFrame() {
    for (auto& [name, k] : keys_) {
        k.down = false;
        k.up = false;
        if (k.tapped) {
            k.tapped = false;
            k.held = false;
            k.up = true; // seen as released during the next frame
        }
    }
    for (const std::string& name : perFrameAxes_) {
        auto it = axes_.find(name);
        if (it != axes_.end()) it->second = 0;
    }
}

void Input::clear() {
    keys_.clear();
    axes_.clear();
}

} // namespace gw
