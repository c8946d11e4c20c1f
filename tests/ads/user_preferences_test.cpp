/*
 * Checks that waking a UserPreferences component publishes one profile's ad identifiers and store
 * links into the class's statics, that a profile code can switch them, and that the stored values
 * have the expected form. The nine statics are handled as one array, so a single comparison covers
 * them all. The fixture copies them before each test body and writes them back afterwards, because
 * they outlast the engine that a test builds.
 */
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

#include "ads/UserPreferences.h"
#include "common/ProgressKeys.h"
#include "platform/kits/ads/AdTypes.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace {

using Statics = std::array<std::string, 9>;

// The order here is a contract: restore() writes back by the same positions, the expected arrays
// in the tests list their fields in this order, and kov[1] and kov[2] mean the banner and
// interstitial units. A new static has to be added in all of those places and in the array's size.
Statics statics() {
    using U = UserPreferences;
    return {U::videoAdsGameId,  U::admobBannerId,          U::admobInterstitialId,
            U::chartboostAppId, U::chartboostAppSignature, U::adcolonyAppId,
            U::adcolonyZoneId,  U::moreAppsLink,           U::rateUsLink};
}

void restore(const Statics& s) {
    using U = UserPreferences;
    U::videoAdsGameId = s[0];
    U::admobBannerId = s[1];
    U::admobInterstitialId = s[2];
    U::chartboostAppId = s[3];
    U::chartboostAppSignature = s[4];
    U::adcolonyAppId = s[5];
    U::adcolonyZoneId = s[6];
    U::moreAppsLink = s[7];
    U::rateUsLink = s[8];
}

// The statics live for the process: every test leaves them as the class initialised them.
class UserPreferencesTest : public gw::test::EngineFixture {
  protected:
    // A destructor body runs before the members are destroyed, so the snapshot is still intact
    // here. It also runs when an assertion has ended the test early.
    ~UserPreferencesTest() override { restore(initial); }
    // The tests read the statics straight after this call without stepping a frame, so they rely
    // on the values being published while the component is added.
    UserPreferences& wake() { return create("Prefs").addComponent<UserPreferences>(); }

    // Filled while the fixture is constructed, which is before the test body can wake a component.
    const Statics initial = statics();
};

// Creates no component, so it sees the values the class started with; when other tests ran earlier
// in the same process, that depends on their restore().
TEST_F(UserPreferencesTest, BeforeAnyWakeRateUsIsTheStorePageAndMoreAppsIsEmpty) {
    EXPECT_EQ(UserPreferences::rateUsLink, UserPreferences::kGameStorePage);
    EXPECT_EQ(UserPreferences::moreAppsLink, "");
    EXPECT_EQ(UserPreferences::admobBannerId, "");
}

TEST_F(UserPreferencesTest, AWakeStoresKovAndPublishesItsAndroidValues) {
    // A different code is stored first, to show that waking overwrites the saved choice instead of
    // following it.
    gw::settings().setText(kUserPref, "TZ");
    UserPreferences& p = wake();
    EXPECT_EQ(gw::settings().getText(kUserPref), "KOV");
    EXPECT_EQ(p.GetUserPreferences(), "KOV");
    const Statics kov = {p.videoAdsGameId_Android_KOV,
                         p.admobBannerId_Android_KOV,
                         p.admobInterstitialId_Android_KOV,
                         p.chartboostAppId_Android_KOV,
                         p.chartboostAppSignature_Android_KOV,
                         p.adcolonyAppId_Android_KOV,
                         p.adColonyZoneId_Android_KOV,
                         p.moreAppsLink_Android_KOV,
                         p.rateUsLink_Android_KOV};
    EXPECT_EQ(statics(), kov);
    EXPECT_EQ(UserPreferences::rateUsLink, UserPreferences::kGameStorePage);

    // With the key removed the getter must return an empty text, which shows that it reads the
    // settings at each call and keeps no copy from the wake.
    gw::settings().remove(kUserPref);
    EXPECT_EQ(p.GetUserPreferences(), "");
}

TEST_F(UserPreferencesTest, TzCopiesByFieldAndOtherCodesChangeNothing) {
    UserPreferences& p = wake();
    const Statics kov = statics();
    // Codes are matched exactly: lower or mixed case, a trailing space and an empty code must all
    // leave the published KOV values as they are.
    for (const char* code : {"tz", "", "TZ ", "kov", "Tz"}) {
        p.SetAdIds(code);
        p.SetStoreLinks(code);
        EXPECT_EQ(statics(), kov) << '"' << code << '"';
    }

    // The full TZ set is expected only after both calls, one for the ad identifiers and one for
    // the store links.
    p.SetAdIds("TZ");
    p.SetStoreLinks("TZ");
    const Statics tz = {
        p.videoAdsGameId_Android_TZ,  p.admobBannerId_Android_TZ,          p.admobInterstitialId_Android_TZ,
        p.chartboostAppId_Android_TZ, p.chartboostAppSignature_Android_TZ, p.adcolonyAppId_Android_TZ,
        p.adColonyZoneId_Android_TZ,  p.moreAppsLink_Android_TZ,           p.rateUsLink_Android_TZ};
    EXPECT_EQ(statics(), tz);
    EXPECT_EQ(UserPreferences::admobBannerId, kov[1]) << "both profiles hold the same AdMob units";
    EXPECT_EQ(UserPreferences::admobInterstitialId, kov[2]);
}

TEST_F(UserPreferencesTest, TheProfilesHoldIdentifiersOfTheNetworksFormsAndHttpsLinks) {
    const UserPreferences& p = wake();
    // regex_match must consume the whole text, so these patterns fix the length too: an AdColony
    // app id is 3 letters and 18 hex digits, 21 characters, and a zone id is 2 and 18, 20
    // characters. Upper-case hex digits fail.
    const std::regex digits7("[0-9]{7}"), hex24("[0-9a-f]{24}"), hex40("[0-9a-f]{40}"),
        colonyApp("[a-z]{3}[0-9a-f]{18}"), colonyZone("[a-z]{2}[0-9a-f]{18}"), link("https://[^ ]+");
    // Holds pointers into the component, so the profiles can be checked in one loop without
    // copying; the component has to outlive the table.
    struct Profile {
        const char* code;
        const std::string *game, *banner, *inter, *cbId, *cbSig, *app, *zone, *more, *rate;
    };
    const Profile profiles[] = {
        {"KOV", &p.videoAdsGameId_Android_KOV, &p.admobBannerId_Android_KOV,
         &p.admobInterstitialId_Android_KOV, &p.chartboostAppId_Android_KOV,
         &p.chartboostAppSignature_Android_KOV, &p.adcolonyAppId_Android_KOV, &p.adColonyZoneId_Android_KOV,
         &p.moreAppsLink_Android_KOV, &p.rateUsLink_Android_KOV},
        {"TZ", &p.videoAdsGameId_Android_TZ, &p.admobBannerId_Android_TZ, &p.admobInterstitialId_Android_TZ,
         &p.chartboostAppId_Android_TZ, &p.chartboostAppSignature_Android_TZ, &p.adcolonyAppId_Android_TZ,
         &p.adColonyZoneId_Android_TZ, &p.moreAppsLink_Android_TZ, &p.rateUsLink_Android_TZ},
    };
    for (const Profile& f : profiles) {
        // Names the profile in a failure message, since both pass through the same checks.
        SCOPED_TRACE(f.code);
        EXPECT_TRUE(std::regex_match(*f.game, digits7));
        EXPECT_TRUE(gw::ads::isWellFormedUnitId(*f.banner));
        EXPECT_TRUE(gw::ads::isWellFormedUnitId(*f.inter));
        EXPECT_TRUE(std::regex_match(*f.cbId, hex24));
        EXPECT_TRUE(std::regex_match(*f.cbSig, hex40));
        EXPECT_TRUE(std::regex_match(*f.app, colonyApp));
        EXPECT_TRUE(std::regex_match(*f.zone, colonyZone));
        EXPECT_TRUE(std::regex_match(*f.more, link));
        // Both profiles use the same rate-us page, which is why that link is not among the
        // inequality checks below.
        EXPECT_EQ(*f.rate, UserPreferences::kGameStorePage);
    }
    EXPECT_TRUE(std::regex_match(std::string(UserPreferences::kGameStorePage), link));
    // Same AdMob units in both profiles; everything else differs.
    EXPECT_EQ(p.admobBannerId_Android_KOV, p.admobBannerId_Android_TZ);
    EXPECT_EQ(p.admobInterstitialId_Android_KOV, p.admobInterstitialId_Android_TZ);
    EXPECT_NE(p.videoAdsGameId_Android_KOV, p.videoAdsGameId_Android_TZ);
    EXPECT_NE(p.chartboostAppId_Android_KOV, p.chartboostAppId_Android_TZ);
    EXPECT_NE(p.chartboostAppSignature_Android_KOV, p.chartboostAppSignature_Android_TZ);
    EXPECT_NE(p.adcolonyAppId_Android_KOV, p.adcolonyAppId_Android_TZ);
    EXPECT_NE(p.adColonyZoneId_Android_KOV, p.adColonyZoneId_Android_TZ);
    EXPECT_NE(p.moreAppsLink_Android_KOV, p.moreAppsLink_Android_TZ);
    // Seven iOS fields for each profile; the list has no AdColony entries.
    for (const std::string* ios :
         {&p.videoAdsGameId_iOS_KOV, &p.admobBannerId_iOS_KOV, &p.admobInterstitialId_iOS_KOV,
          &p.chartboostAppId_iOS_KOV, &p.chartboostAppSignature_iOS_KOV, &p.moreAppsLink_iOS_KOV,
          &p.rateUsLink_iOS_KOV, &p.videoAdsGameId_iOS_TZ, &p.admobBannerId_iOS_TZ,
          &p.admobInterstitialId_iOS_TZ, &p.chartboostAppId_iOS_TZ, &p.chartboostAppSignature_iOS_TZ,
          &p.moreAppsLink_iOS_TZ, &p.rateUsLink_iOS_TZ})
        EXPECT_EQ(*ios, "");
}

} // namespace
