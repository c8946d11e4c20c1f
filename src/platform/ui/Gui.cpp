/*
 * Collects the labels of one GUI pass, already sorted for drawing. Each label is stamped with the
 * colour and depth of that moment, and push() gives it its place among the first count_ slots.
 * layoutLabel() works out a rectangle in the innermost open area and hands it to label().
 * beginPass() has to come before a pass's labels, since it empties the list and resets the state
 * they read.
 */
#include "platform/ui/Gui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"

namespace gw {

void GuiDrawList::beginPass(Vec2 screenSize) {
    if (areas_.size() > 1)
        Log::error("Gui: " + std::to_string(areas_.size() - 1) +
                   " layout area(s) left open in the last pass");
    // Only the count drops; the old commands stay in their slots, which is why label() has to
    // write every field.
    count_ = 0;
    areas_.resize(1);
    areas_[0] = Area{{0, 0, screenSize.x, screenSize.y}, 0};
    color_ = Color{};
    depth_ = 0;
    fontSize_ = kDefaultFontSize;
}

void GuiDrawList::setFontSize(int pixels) {
    if (pixels < 1) {
        Log::error("Gui: font size " + std::to_string(pixels) + " refused (at least 1)");
        return;
    }
    fontSize_ = pixels;
}

// The slot comes back with stale contents, and its depth must be set before the next push()
// searches by it. The reference holds only until then, as that call may reallocate or shift the
// slots.
GuiCommand& GuiDrawList::push() {
    if (count_ == commands_.size()) commands_.emplace_back();
    // Insert after every label of the same or a higher depth: higher depths are drawn first.
    auto first = commands_.begin();
    auto slot = first + static_cast<long>(count_);
    auto at = std::find_if(first, slot, [d = depth_](const GuiCommand& c) { return c.depth < d; });
    // Brings the spare slot into place: with depths 5, 0, 0 and a new 3, it moves from index 3 to
    // 1 and both zeros shift up by one.
    std::rotate(at, slot, slot + 1);
    ++count_;
    return *at;
}

void GuiDrawList::label(PixelRect rect, std::string_view text, const GuiStyle* style) {
    GuiCommand& c = push();
    c.rect = rect;
    c.text.assign(text);
    c.tint = color_;
    c.depth = depth_;
    if (style) {
        c.background.assign(style->background);
        c.textColor = style->textColor;
        c.fontSize = style->fontSize > 0 ? style->fontSize : fontSize_;
        c.alignment = style->alignment;
    } else {
        c.background.clear();
        c.textColor = Color{};
        c.fontSize = fontSize_;
        c.alignment = TextAlignment::TopLeft;
    }
}

void GuiDrawList::layoutLabel(std::string_view text, const GuiStyle* style) {
    const int size = style && style->fontSize > 0 ? style->fontSize : fontSize_;
    // One line of text with a little room above and below.
    const float height = std::ceil(static_cast<float>(size) * 1.25f) + 4;
    Area& area = currentArea();
    label({area.rect.x, area.rect.y + area.cursorY, area.rect.width, height}, text, style);
    // At 14 px the height is 17.5 rounded up to 18, plus 4, so the next label starts 24 px lower.
    area.cursorY += height + kLayoutSpacing;
}

void GuiDrawList::beginArea(PixelRect rect) { areas_.push_back({rect, 0}); }

void GuiDrawList::endArea() {
    // The screen's own area must stay, because currentArea() takes the last entry without a check.
    if (areas_.size() == 1) {
        Log::error("Gui: endArea without a matching beginArea");
        return;
    }
    areas_.pop_back();
}

GuiDrawList& Gui::list() { return Engine::current().system<UiSystem>().gui(); }

Vec2 Gui::screenSize() { return Engine::current().system<UiSystem>().screenSize(); }

} // namespace gw
