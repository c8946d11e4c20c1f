#pragma once
// The publisher profile: two sets of ad-network identifiers and store links, named by the codes "KOV"
// and "TZ". Waking selects "KOV", records it under "UserPref" and publishes that profile's Android
// values in the statics the menus read (the rate-us and more-apps links). The identifiers of the
// other networks are carried and published only; the game's own ads take their units from AdsManager.
#include <string>

#include "platform/core/Behaviour.h"

class UserPreferences : public gw::Behaviour {
  public:
    // The game's own store page: the rate-us link of both profiles, and before any wake.
    static constexpr const char* kGameStorePage =
        "https://play.google.com/store/apps/details?id=com.gatewatch.game";
    // The network's public test units: they serve test ads and earn nothing.
    static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";

    const char* typeName() const override { return "UserPreferences"; }

    std::string videoAdsGameId_Android_KOV = "8619049";
    std::string admobBannerId_Android_KOV = kTestBannerUnit;
    std::string admobInterstitialId_Android_KOV = kTestInterstitialUnit;
    std::string chartboostAppId_Android_KOV = "ad161d484808d7cdceb6851a";
    std::string chartboostAppSignature_Android_KOV = "fb2f8fc7029ce4c2b13630ce555741fd58d42bee";
    std::string videoAdsGameId_iOS_KOV;
    std::string admobBannerId_iOS_KOV;
    std::string admobInterstitialId_iOS_KOV;
    std::string chartboostAppId_iOS_KOV;
    std::string chartboostAppSignature_iOS_KOV;
    std::string moreAppsLink_Android_KOV = "https://play.google.com/store/apps/developer?id=Gatewatch+Studio";
    std::string rateUsLink_Android_KOV = kGameStorePage;
    std::string moreAppsLink_iOS_KOV;
    std::string rateUsLink_iOS_KOV;
    std::string adcolonyAppId_Android_KOV = "app916d0cc5cc68f1a7e7";
    std::string adColonyZoneId_Android_KOV = "vzed042b4b91f19f08d7";

    std::string videoAdsGameId_Android_TZ = "7780502";
    std::string admobBannerId_Android_TZ = kTestBannerUnit;
    std::string admobInterstitialId_Android_TZ = kTestInterstitialUnit;
    std::string chartboostAppId_Android_TZ = "815cf84956dec89bc94c3470";
    std::string chartboostAppSignature_Android_TZ = "0f0e8b5297817dc1bb6b56fbc6695142a33b9ac8";
    std::string adcolonyAppId_Android_TZ = "app482d5d0e2fe3489167";
    std::string adColonyZoneId_Android_TZ = "vzb4c02c90fdbe7de018";
    std::string videoAdsGameId_iOS_TZ;
    std::string admobBannerId_iOS_TZ;
    std::string admobInterstitialId_iOS_TZ;
    std::string chartboostAppId_iOS_TZ;
    std::string chartboostAppSignature_iOS_TZ;
    std::string moreAppsLink_Android_TZ = "https://play.google.com/store/apps/developer?id=Gatewatch+Mobile";
    std::string rateUsLink_Android_TZ = kGameStorePage;
    std::string moreAppsLink_iOS_TZ;
    std::string rateUsLink_iOS_TZ;

    // The active profile's values, for the whole process.
    static inline std::string videoAdsGameId;
    static inline std::string admobBannerId;
    static inline std::string admobInterstitialId;
    static inline std::string chartboostAppId;
    static inline std::string chartboostAppSignature;
    static inline std::string adcolonyAppId;
    static inline std::string adcolonyZoneId;
    static inline std::string moreAppsLink;
    static inline std::string rateUsLink = kGameStorePage;

    void SetUserPreferences(const std::string& _user);
    std::string GetUserPreferences() const;
    // Codes compare exactly: "KOV" or "TZ"; any other text changes nothing.
    void SetAdIds(const std::string& _userPref);
    void SetStoreLinks(const std::string& _userPref);

  protected:
    void awake() override;
};
