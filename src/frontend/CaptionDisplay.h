#pragma once
// The caption line at the bottom of the gameplay screen: shows the current captions in its text,
// newest last, hidden when there are none (the text sits on a child object, this on its parent). Waking it
// starts the comfort settings, which hook the captions into the sounds.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/ui/Text.h"

class CaptionDisplay : public gw::Behaviour {
  public:
    const char* typeName() const override { return "CaptionDisplay"; }

    gw::Handle<gw::Text> captionText;

  protected:
    void awake() override;
    void lateUpdate() override;

  private:
    std::string shown_; // reused: the text only changes when a caption comes or goes
};
