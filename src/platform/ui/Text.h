#pragma once
// A text widget: one string drawn in its rectangle.
#include <string>

#include "platform/math/Vector.h"
#include "platform/ui/UiWidget.h"

namespace gw {

class Text : public UiWidget {
  public:
    static constexpr int kDefaultFontSize = 14;

    const char* typeName() const override { return "Text"; }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int pixels); ///< [Limit: >= 1] other values are refused with an error line
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }

  private:
    std::string text_;
    int fontSize_ = kDefaultFontSize;
    Color color_{0.2f, 0.2f, 0.2f, 1};
    TextAlignment alignment_ = TextAlignment::TopLeft;
};

} // namespace gw
