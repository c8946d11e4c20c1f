/*
 * Looks the address up in the settings store on every call, keeping no copy.
 */
#include "frontend/FrontendLinks.h"

#include "platform/store/SettingsSystem.h"

std::string policyLink(std::string_view key, std::string_view fallback) {
    return gw::settings().getText(key, fallback);
}
