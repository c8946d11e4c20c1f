/*
 * Gives ad formats and events their fixed names and checks the shape of an ad-unit id before a
 * load is sent. The names are string literals, so the returned views stay valid for the whole run.
 */
#include "platform/kits/ads/AdTypes.h"

#include <algorithm>
#include <cctype>

namespace gw::ads {

std::string_view formatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::RewardedVideo:
        return "rewardedVideo";
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new format is left out.
    return "unknown";
}

std::string_view eventName(AdEventType type) {
    switch (type) {
    case AdEventType::Loaded:
        return "loaded";
    case AdEventType::FailedToLoad:
        return "failedToLoad";
    case AdEventType::Opened:
        return "opened";
    case AdEventType::Rewarded:
        return "rewarded";
    case AdEventType::Closed:
        return "closed";
    case AdEventType::LeftApplication:
        return "leftApplication";
    }
    return "unknown";
}

bool isWellFormedUnitId(std::string_view unitId) {
    constexpr std::string_view prefix = "ca-app-pub-";
    constexpr std::size_t publisherDigits = 16;
    constexpr std::size_t unitDigits = 10;
    // 11 + 16 + 1 + 10 = 38. This check must come first: the slices and the index below, with the
    // slash at 27 and the unit from 28, rely on the length.
    if (unitId.size() != prefix.size() + publisherDigits + 1 + unitDigits) return false;
    if (!unitId.starts_with(prefix)) return false;
    const auto allDigits = [](std::string_view s) {
        // Taken as unsigned char because isdigit is undefined for negative values, which a plain
        // char can hold.
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    const std::string_view publisher = unitId.substr(prefix.size(), publisherDigits);
    const std::string_view unit = unitId.substr(prefix.size() + publisherDigits + 1);
    return allDigits(publisher) && unitId[prefix.size() + publisherDigits] == '/' && allDigits(unit);
}

} // namespace gw::ads
