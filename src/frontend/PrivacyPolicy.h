#pragma once
// The consent screen: waits for Continue on the first launch, passes at once once consent was given.
#include <string>

#include "platform/core/Behaviour.h"

class PrivacyPolicy : public gw::Behaviour {
  public:
    PrivacyPolicy();
    const char* typeName() const override { return "PrivacyPolicy"; }

    // The address of the privacy-policy page, from the settings (see FrontendLinks.h).
    static std::string PrivacyPolicyLink();

    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();

  protected:
    void start() override;

  private:
    void loadNextScene();
};
