#pragma once
// The weapon selector that shows each weapon as a slowly turning 3D model; only the current model is
// active. Same unlock rule and stored key as the picture selector.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class Text;
}

class modelItemSelec : public gw::Behaviour {
  public:
    modelItemSelec();
    const char* typeName() const override { return "modelItemSelec"; }

    gw::Handle<gw::Object> leftButton;
    gw::Handle<gw::Object> rightButton;
    std::vector<gw::Handle<gw::Object>> weapModels;
    std::int32_t counter = 0;
    gw::Handle<gw::Object> levelMenu;
    gw::Handle<gw::Text> unlockText;
    gw::Handle<gw::Object> selectButton;

    void Right();
    void Left();
    void SelectedItem();
    void showText(std::string_view text);
    void goToLevelMenu();

  protected:
    void update() override;

  private:
    std::int32_t lastIndex() const { return static_cast<std::int32_t>(weapModels.size()) - 1; }
    gw::Object& currentModel() const { return *weapModels.at(static_cast<std::size_t>(counter)); }
};
