#pragma once
// A promotion button's behaviour: opens the link it is given.
#include <string_view>

#include "platform/core/Behaviour.h"

class PromotionScript : public gw::Behaviour {
  public:
    const char* typeName() const override { return "PromotionScript"; }

    void openURL(std::string_view str);
};
