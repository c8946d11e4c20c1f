#pragma once
// Types the objective text into the text widget on its own object, one character every 0.1 s of game
// time, with a typewriter click after each.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"

class UITextTypeWriter : public gw::Behaviour {
  public:
    gw::Handle<gw::Text> txt;
    std::string story;

    UITextTypeWriter();
    const char* typeName() const override { return "UITextTypeWriter"; }

    void assigCurrentLevelText();
    gw::Routine PlayText();

    // The objective of a stored level number (the level table's); null outside 1..kLevelCount.
    static const char* objectiveText(int level);
    // The one tutorial message of the game, shown on level 1 after the meeting cut scene.
    static constexpr const char* kTutorialMessage =
        "OH, Someone saw your activity. You have to kill him to save your secret.";

  protected:
    void start() override;
};
