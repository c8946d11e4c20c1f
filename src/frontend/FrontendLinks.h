#pragma once
// The privacy-policy pages are settings of our own, so an address can change without a new build;
// a missing key reads as the page we ship with.
#include <string>
#include <string_view>

// The page opened from the consent screen.
inline constexpr std::string_view kConsentPolicyLinkKey = "privacyPolicyLink";
inline constexpr std::string_view kConsentPolicyLinkDefault = "https://gatewatch-game.example.org/privacy";

// The page opened from the main menu (its own setting, distinct from the consent screen's).
inline constexpr std::string_view kMenuPolicyLinkKey = "menuPrivacyPolicyLink";
inline constexpr std::string_view kMenuPolicyLinkDefault =
    "https://gatewatch-game.example.org/privacy-policy";

// The stored address, or the default when the key is missing.
std::string policyLink(std::string_view key, std::string_view fallback);
