#pragma once
// An image widget: a sprite (by name) tinted with a colour, optionally filled only in part.
// The override sprite, when set, is drawn instead of the sprite (a switch's on/off face).
// Switching the image off and on is Component::setEnabled.
#include <string>

#include "platform/math/Vector.h"
#include "platform/ui/UiWidget.h"

namespace gw {

// How a partly filled image is cut: None draws it whole whatever the fill amount.
enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public UiWidget {
  public:
    const char* typeName() const override { return "Image"; }

    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; a value that is not a number is refused with an error line.
    void setFillAmount(float amount);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method) { fillMethod_ = method; }

    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name) { sprite_ = std::move(name); }
    const std::string& overrideSprite() const { return overrideSprite_; }
    // The empty name clears the override.
    void setOverrideSprite(std::string name) { overrideSprite_ = std::move(name); }
    // What is drawn: the override sprite when set, else the sprite (empty: a plain coloured box).
    const std::string& shownSprite() const { return overrideSprite_.empty() ? sprite_ : overrideSprite_; }

    // Whether the sprite keeps its proportions, drawn as large as fits and centred (else it fills the
    // whole rectangle). Off by default.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool keep) { preserveAspect_ = keep; }

    // Whether a pointer on this image stops there instead of reaching what lies beneath
    // (a panel's background covers the menu behind it). On by default.
    bool blocksPointer() const { return blocksPointer_; }
    void setBlocksPointer(bool blocks) { blocksPointer_ = blocks; }

  private:
    Color color_{};
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::None;
    std::string sprite_;
    std::string overrideSprite_;
    bool blocksPointer_ = true;
    bool preserveAspect_ = false;
};

} // namespace gw
