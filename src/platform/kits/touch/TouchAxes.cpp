/*
 * Reads and writes the engine's named input axes, marking a fed delta as per-frame before setting
 * it.
 */
#include "platform/kits/touch/TouchAxes.h"

#include "platform/core/Engine.h"

namespace gw {

float TouchAxes::value(std::string_view name) { return Engine::current().input().axis(name); }

void TouchAxes::feedDelta(Input& input, std::string_view name, float value) {
    input.markAxisPerFrame(name);
    input.setAxis(name, value);
}

} // namespace gw
