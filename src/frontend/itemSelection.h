#pragma once
// The weapon selector that shows each weapon as a picture in one image. Weapons 1..3 unlock with the
// levels reached; the confirm button can only be pressed on an unlocked weapon.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class Image;
class Text;
} // namespace gw

class itemSelection : public gw::Behaviour {
  public:
    itemSelection();
    const char* typeName() const override { return "itemSelection"; }

    gw::Handle<gw::Image> selectionImg;
    std::vector<std::string> itemList; // sprite names, in item order
    std::int32_t counter = 0;
    gw::Handle<gw::Object> leftButton;
    gw::Handle<gw::Object> rightButton;
    bool isLeftAvailble = false;
    gw::Handle<gw::Object> levelMenu;
    gw::Handle<gw::Object> selectButton;
    gw::Handle<gw::Text> unlockText;

    void rightSelection();
    void leftSelection();
    void SelectedItem();
    void showText(std::string_view text);
    void goToLevelMenu();

  private:
    std::int32_t lastIndex() const { return static_cast<std::int32_t>(itemList.size()) - 1; }
    void showPicture();
};
