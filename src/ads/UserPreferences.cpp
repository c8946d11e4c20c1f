/*
 * Publishes one publisher profile by copying values from the component's own fields into
 * process-wide statics. Waking writes the profile code to the settings store, then reads it back
 * for both setters, so the stored code and the published values agree.
 */
#include "ads/UserPreferences.h"

#include "common/ProgressKeys.h"
#include "platform/store/SettingsSystem.h"

void UserPreferences::awake() {
    // Has to come before the two reads below, which would otherwise see the code left by an
    // earlier run, or the default.
    SetUserPreferences("KOV");
    SetAdIds(GetUserPreferences());
    SetStoreLinks(GetUserPreferences());
}

void UserPreferences::SetUserPreferences(const std::string& _user) {
    gw::settings().setText(kUserPref, _user);
}

std::string UserPreferences::GetUserPreferences() const {
    return gw::settings().getText(kUserPref, kUserPrefDefault);
}

void UserPreferences::SetAdIds(const std::string& _userPref) {
    // Only the Android values are ever published.
    if (_userPref == "KOV") {
        videoAdsGameId = videoAdsGameId_Android_KOV;
        admobBannerId = admobBannerId_Android_KOV;
        admobInterstitialId = admobInterstitialId_Android_KOV;
        chartboostAppId = chartboostAppId_Android_KOV;
        chartboostAppSignature = chartboostAppSignature_Android_KOV;
        adcolonyAppId = adcolonyAppId_Android_KOV;
        adcolonyZoneId = adColonyZoneId_Android_KOV;
    } else if (_userPref == "TZ") {
        videoAdsGameId = videoAdsGameId_Android_TZ;
        admobBannerId = admobBannerId_Android_TZ;
        admobInterstitialId = admobInterstitialId_Android_TZ;
        chartboostAppId = chartboostAppId_Android_TZ;
        chartboostAppSignature = chartboostAppSignature_Android_TZ;
        adcolonyAppId = adcolonyAppId_Android_TZ;
        adcolonyZoneId = adColonyZoneId_Android_TZ;
    }
}

// Until this first runs, moreAppsLink is empty, while rateUsLink already holds the game's own
// store page.
void UserPreferences::SetStoreLinks(const std::string& _userPref) {
    if (_userPref == "KOV") {
        moreAppsLink = moreAppsLink_Android_KOV;
        rateUsLink = rateUsLink_Android_KOV;
    } else if (_userPref == "TZ") {
        moreAppsLink = moreAppsLink_Android_TZ;
        rateUsLink = rateUsLink_Android_TZ;
    }
}
