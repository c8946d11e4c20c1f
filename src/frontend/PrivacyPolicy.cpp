/*
 * Decides from one stored flag whether the consent screen stays up. At start a 1 hides the screen
 * and moves on to the next scene, while other values leave it waiting for a button. Continue
 * stores that 1, which is what lets later starts pass.
 */
#include "frontend/PrivacyPolicy.h"

#include "common/ProgressKeys.h"
#include "frontend/FrontendLinks.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Panel.h"

PrivacyPolicy::PrivacyPolicy() {
    exposeCall("OnClickContinueButton", &PrivacyPolicy::OnClickContinueButton);
    exposeCall("OnClickQuitButton", &PrivacyPolicy::OnClickQuitButton);
    exposeCall("OnClickPrivayButton", &PrivacyPolicy::OnClickPrivayButton);
}

std::string PrivacyPolicy::PrivacyPolicyLink() {
    return policyLink(kConsentPolicyLinkKey, kConsentPolicyLinkDefault);
}

void PrivacyPolicy::start() {
    if (gw::settings().getInt(kPolicyAgreed, kPolicyAgreedDefault) != 1) return;
    gw::setPanelShown(object(), false);
    loadNextScene();
}

void PrivacyPolicy::OnClickContinueButton() {
    loadNextScene();
    gw::settings().setInt(kPolicyAgreed, 1);
    gw::setPanelShown(object(), false);
}

void PrivacyPolicy::OnClickQuitButton() { engine().quitApplication(); }

void PrivacyPolicy::OnClickPrivayButton() { engine().app().openLink(PrivacyPolicyLink()); }

// Goes by build order: from the scene at index 0 this loads index 1.
void PrivacyPolicy::loadNextScene() { engine().loadScene(object().scene().buildIndex() + 1); }
