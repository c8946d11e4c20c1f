#pragma once
// Every key the game keeps in the settings store across restarts, with the value a missing key reads
// as. Keys are case-sensitive and spelled exactly as stored.
#include <cstdint>
#include <string_view>

// Number of the level to play (1..10); 11 once the last level is completed.
inline constexpr std::string_view kLevelNo = "levelno";
inline constexpr std::int32_t kLevelNoDefault = 0;

// Highest level unlocked: one more than the levels completed in order (at most 10 after the main menu).
inline constexpr std::string_view kTotalLevels = "totallevels";
inline constexpr std::int32_t kTotalLevelsDefault = 0;

// 1 = the main menu opens straight on its item-selection panel.
inline constexpr std::string_view kLevelSelection = "levelselection";
inline constexpr std::int32_t kLevelSelectionDefault = 0;

// Coin balance; only ever increases.
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::int32_t kCoinsDefault = 0;

// Position 0..3 of the chosen weapon in the selection list.
inline constexpr std::string_view kGun = "Gun";
inline constexpr std::int32_t kGunDefault = 0;

// 1 = the player has accepted the privacy terms.
inline constexpr std::string_view kPolicyAgreed = "PolicyAgreed";
inline constexpr std::int32_t kPolicyAgreedDefault = 0;

// Text: code of the active publisher profile.
inline constexpr std::string_view kUserPref = "UserPref";
inline constexpr std::string_view kUserPrefDefault = "";

// Text: the master sound flag as "True" / "False". A missing key reads as the sound service's current
// flag, so its default is chosen by the reader (the flag starts as "True").
inline constexpr std::string_view kSoundsSettingsKey = "sounds_settings_key";
inline constexpr std::string_view kSoundOnText = "True";
inline constexpr std::string_view kSoundOffText = "False";

// Once-per-run flag of the main menu's Play button.
inline constexpr std::string_view kAamda = "AAMDA";
inline constexpr std::int32_t kAamdaDefault = 0;
