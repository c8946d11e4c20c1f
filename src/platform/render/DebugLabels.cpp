/*
 * Refills a reused pool of labels each frame: count_ marks the live ones, and entries beyond it
 * keep their text buffers.
 */
#include "platform/render/DebugLabels.h"

#include "platform/core/Engine.h"

namespace gw {

void DebugLabels::setShown(bool shown) {
    shown_ = shown;
    if (!shown) count_ = 0;
}

void DebugLabels::add(Vec3 position, std::string_view text, Color color) {
    if (count_ == labels_.size()) labels_.emplace_back();
    DebugLabel& label = labels_[count_++];
    label.position = position;
    label.text.assign(text);
    label.color = color;
}

void DebugLabels::afterLateUpdate(float) {
    if (!shown_) return;
    // Reset before the source runs, since add() appends at count_.
    count_ = 0;
    if (source_) source_(*this);
}

DebugLabels& debugLabels() { return Engine::current().system<DebugLabels>(); }

} // namespace gw
