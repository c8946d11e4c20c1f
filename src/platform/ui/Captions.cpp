/*
 * Keeps the captions in the first count_ slots of a fixed array, oldest first. show() extends a
 * matching line or appends a new one, and frameStart() drops those whose time is up. Both move
 * lines by swapping, so the strings of a dropped line stay in the array for reuse.
 */
#include "platform/ui/Captions.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Trace.h"

namespace gw {

namespace {
double now() { return Engine::current().time().realtimeSinceStartup; }
} // namespace

void CaptionSystem::show(std::string_view speaker, std::string_view text, float seconds) {
    if (text.empty()) return;
    const double until = now() + seconds;
    for (std::size_t i = 0; i < count_; ++i) {
        CaptionLine& line = lines_[i];
        if (line.speaker == speaker && line.text == text) {
            // A repeat never shortens a line: one lasting until 10, shown again at 5 for 3
            // seconds, still ends at 10.
            line.until = std::max(line.until, until);
            return;
        }
    }
    if (count_ == kMaxLines) {
        // Moves the oldest line to the last slot, [A, B, C] to [B, C, A], where the new line
        // overwrites it.
        for (std::size_t i = 1; i < count_; ++i)
            std::swap(lines_[i - 1], lines_[i]);
        --count_;
    }
    CaptionLine& line = lines_[count_++];
    line.speaker.assign(speaker);
    line.text.assign(text);
    line.until = until;
    if (Trace::on()) Trace::event("caption shown", {{"speaker", speaker}, {"text", text}});
}

void CaptionSystem::format(std::string& out) const {
    out.clear();
    for (std::size_t i = 0; i < count_; ++i) {
        if (i > 0) out += '\n';
        if (!lines_[i].speaker.empty()) {
            out += lines_[i].speaker;
            out += ": ";
        }
        out += lines_[i].text;
    }
}

void CaptionSystem::frameStart() {
    const double t = now();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        if (lines_[i].until <= t) continue;
        // Closes the gaps in order: with A expired, [A, B, C] becomes [B, A, C], then [B, C, A]
        // with two kept.
        if (kept != i) std::swap(lines_[kept], lines_[i]);
        ++kept;
    }
    count_ = kept;
}

void CaptionSystem::sceneUnloaded(Scene& /*scene*/) { clear(); }

} // namespace gw
