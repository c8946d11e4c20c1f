#pragma once
// The share button's behaviour. Sharing is not offered on this platform: the press does nothing and
// `_body` is kept for the scene only.
#include <string>

#include "platform/core/Behaviour.h"

class Share : public gw::Behaviour {
  public:
    Share();
    const char* typeName() const override { return "Share"; }

    std::string _body;

    void ShareSimpleText();
};
