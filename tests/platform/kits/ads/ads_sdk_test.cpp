/*
 * Drives the ads SDK with no real network or wall clock. The fixture gives the SDK a clock that
 * only the tests move. A load's answer, the end of a show or the start-up callback reaches
 * handlers inside pump(), once the clock has reached its due time. A test therefore creates an ad,
 * subscribes, loads, advances the clock, and then compares the recorded events with the SDK's
 * counters, queries and log. Ad objects are handles that depend on the SDK that made them, and
 * they go inert once it is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/kits/ads/AdsSdk.h"
#include "support/EngineFixture.h"

namespace gw::ads {
namespace {

using namespace std::chrono_literals;

// Supplies the unit ids and the expected reward. quickNetwork() starts from the same defaults and
// changes only the two times, so values an SDK reports can be compared with these.
const AdsSettings kDefaults;

// The default 60 s show far outlasts settle(), so a shown ad stays up until a test closes it or
// asks for a shorter show.
AdsSettings quickNetwork(double delay = 0.01, double showSeconds = 60) {
    AdsSettings s;
    s.networkDelaySeconds = delay;
    s.showDurationSeconds = showSeconds;
    return s;
}

// Every event an ad raises, with the thread it arrived on.
struct Recorder {
    std::vector<AdEvent> events;
    std::vector<std::thread::id> threads;

    static constexpr AdEventType kAll[] = {AdEventType::Loaded, AdEventType::FailedToLoad,
                                           AdEventType::Opened, AdEventType::Rewarded,
                                           AdEventType::Closed, AdEventType::LeftApplication};
    // Leaves out the two load outcomes, so a load that lands while an ad is showing cannot mix
    // into the expected order of show events.
    static constexpr AdEventType kShowEvents[] = {AdEventType::Opened, AdEventType::Rewarded,
                                                  AdEventType::Closed, AdEventType::LeftApplication};

    // The handlers keep a pointer to this recorder, so it must outlive every pump that can still
    // deliver to the ad. Listening to several ads puts their events into one list, in delivery
    // order.
    void listen(AdObject& ad, std::span<const AdEventType> types = kAll) {
        for (AdEventType type : types)
            ad.subscribe(type, [this](const AdEvent& e) {
                events.push_back(e);
                // Pushed together with the event, so both vectors share an index.
                threads.push_back(std::this_thread::get_id());
            });
    }
    // Drops the payloads so that a whole sequence can be compared with a plain list of types.
    std::vector<AdEventType> types() const {
        std::vector<AdEventType> out;
        for (const AdEvent& e : events)
            out.push_back(e.type);
        return out;
    }
};

class AdsSdkTest : public ::testing::Test {
  protected:
    // The SDK counts the test's clock, moved by hand: nothing depends on how fast the worker runs.
    std::shared_ptr<AdsSdk> makeSdk(AdsSettings settings) {
        // The callback reads the fixture's clock on each call, so an SDK created in the middle of
        // a test carries on from the current time rather than from the start.
        return AdsSdk::create(std::move(settings), [this] { return clock; });
    }
    void advance(double seconds) {
        // The clock must move before the pump, so that whatever falls due exactly at the new time
        // is delivered by this same call.
        clock += seconds;
        sdk->pump();
    }
    // Past every network delay the tests use, well short of a minute-long show.
    void settle() { advance(1.0); }
    // Advances in 5 ms steps for at most 10000 steps, which is 50 s of test time, so a condition
    // that never holds fails the test instead of hanging it. The condition is tested before each
    // step, so the clock stands still if it already holds.
    template <class Done> bool pumpUntil(Done done) {
        for (int step = 0; step < 10000; ++step) {
            if (done()) return true;
            advance(0.005);
        }
        return done();
    }
    // The counts are an array indexed by the format's enum value.
    AdFormatCounts counts(AdFormat f) const { return sdk->state().counts[static_cast<int>(f)]; }

    test::LogCapture log;
    // Must be declared before `sdk`: members are initialised in order, and the SDK's clock
    // callback reads this one. Starting at 100 also means that a due time computed without adding
    // the current time would already have passed.
    double clock = 100;
    std::shared_ptr<AdsSdk> sdk = makeSdk(quickNetwork());
    AdRequest request = AdRequestBuilder().build();
};

TEST_F(AdsSdkTest, LoadsAnswerOnceTheClockReachesTheDelayAndReachHandlersOnlyInPumpOnTheMainThread) {
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "network fills" : "network has no fill");
        AdsSettings settings = quickNetwork(0.05);
        settings.loadsSucceed = succeed;
        // A new SDK for each pass starts its counters at zero, which the exact counts below rely
        // on.
        sdk = makeSdk(settings);
        BannerView banner =
            sdk->createBanner(kDefaults.bannerUnitId, AdSize::standardBanner(), AdPosition::Top);
        Interstitial interstitial = sdk->createInterstitial(kDefaults.interstitialUnitId);
        RewardedVideo video = sdk->rewardedVideo();
        Recorder recorder;
        recorder.listen(banner);
        recorder.listen(interstitial);
        recorder.listen(video);

        banner.load(request);
        interstitial.load(request);
        video.load(request, kDefaults.rewardedVideoUnitId);
        // The 10 s limit is real time, for a worker that gets stuck. Waiting does not move the
        // test clock, so the answers exist but are not yet due.
        ASSERT_TRUE(sdk->waitForNetwork(10s));
        // Answered on the worker, but nothing reaches game code or its queries before the pump...
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_FALSE(interstitial.isLoaded());
        // ...nor before the clock reaches the delay.
        advance(0.04);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_FALSE(interstitial.isLoaded());

        advance(0.01);
        const AdEventType expected = succeed ? AdEventType::Loaded : AdEventType::FailedToLoad;
        // One event from each of the three ads, all with the same outcome because the setting
        // applies to every format.
        EXPECT_EQ(recorder.types(), std::vector<AdEventType>(3, expected));
        for (const std::thread::id& id : recorder.threads)
            EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_EQ(recorder.events[0].error, succeed ? "" : "no fill");
        EXPECT_EQ(banner.isLoaded(), succeed);
        EXPECT_EQ(interstitial.isLoaded(), succeed);
        EXPECT_EQ(video.isLoaded(), succeed);
        for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo}) {
            EXPECT_EQ(counts(f).requests, 1);
            EXPECT_EQ(counts(f).loads, succeed ? 1 : 0);
            EXPECT_EQ(counts(f).failures, succeed ? 0 : 1);
        }
        sdk->pump();
        EXPECT_EQ(recorder.events.size(), 3u) << "an event is delivered once";
    }
}

TEST_F(AdsSdkTest, ShortDelaysAreAnsweredBeforeLongerOnesRequestedEarlier) {
    std::vector<std::string> order;
    // A load keeps the delay in force when it was requested: "slow" falls due at 100.3 and "fast"
    // at 100.0. settle() moves the clock to 101, so a single pump finds both due and has to
    // deliver them by due time, not in the order they were requested.
    sdk->setSettings(quickNetwork(0.3));
    Interstitial slow = sdk->createInterstitial(kDefaults.interstitialUnitId);
    slow.subscribe(AdEventType::Loaded, [&](const AdEvent&) { order.push_back("slow"); });
    slow.load(request);
    sdk->setSettings(quickNetwork(0));
    Interstitial fast = sdk->createInterstitial(kDefaults.interstitialUnitId);
    fast.subscribe(AdEventType::Loaded, [&](const AdEvent&) { order.push_back("fast"); });
    fast.load(request);
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(AdsSdkTest, AShowBeforeTheFirstLoadFinishesShowsNothingAndAReplacedAdsAnswerIsDropped) {
    sdk->setSettings(quickNetwork(0.05));
    Recorder first, second;
    Interstitial ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    first.listen(ad);
    ad.load(request);
    // Nothing has been pumped since the load, so the ad is not loaded. The show is refused with a
    // log line and is not counted, as the zero shows below confirm.
    ad.show();
    EXPECT_FALSE(sdk->shownAd());
    EXPECT_TRUE(log.contains("interstitial is not loaded"));

    // The game's cycle: every show request replaces the interstitial by a new one that loads at once.
    ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    // `first` stays subscribed to the replaced ad only, so an answer to the abandoned load would
    // turn up there.
    second.listen(ad);
    ad.load(request);
    settle();
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(second.types(), std::vector<AdEventType>{AdEventType::Loaded});
    // A dropped load still counts as a request, so requests can exceed loads and failures
    // together.
    EXPECT_EQ(counts(AdFormat::Interstitial).requests, 2);
    EXPECT_EQ(counts(AdFormat::Interstitial).loads, 1);
    EXPECT_EQ(counts(AdFormat::Interstitial).shows, 0);

    // Loading the same ad twice in a row: only the later load answers.
    Recorder again;
    again.listen(ad);
    ad.load(request);
    ad.load(request);
    settle();
    EXPECT_EQ(again.types(), std::vector<AdEventType>{AdEventType::Loaded});
}

TEST_F(AdsSdkTest, TwoShowRequestsInARowShowTheLoadedAdThenOnlyStartAnotherLoad) {
    Interstitial ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    ad.load(request);
    settle();
    // The show has to come before the assignment, because replacing the ad gives up its load.
    const auto showRequest = [&] {
        if (ad.isLoaded()) ad.show();
        ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
        ad.load(request);
    };
    // The first call shows the loaded ad and starts request 2. The second finds its ad still
    // loading, replaces it and starts request 3. Only requests 1 and 3 are ever answered.
    showRequest();
    showRequest();
    ASSERT_TRUE(sdk->shownAd());
    EXPECT_EQ(sdk->shownAd()->format, AdFormat::Interstitial);
    EXPECT_EQ(counts(AdFormat::Interstitial).shows, 1);
    EXPECT_EQ(counts(AdFormat::Interstitial).requests, 3);

    settle();
    EXPECT_TRUE(ad.isLoaded());
    EXPECT_EQ(counts(AdFormat::Interstitial).loads, 2)
        << "the load dropped by the second request never lands";
    // The shown ad outlived its object: it still closes, and the new one can show after it.
    sdk->closeShownAd();
    sdk->pump();
    EXPECT_FALSE(sdk->shownAd());
    ad.show();
    EXPECT_TRUE(sdk->shownAd());
}

TEST_F(AdsSdkTest, AVideoRewardsOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        double showSeconds;
        bool closeEarly;
        std::vector<AdEventType> events;
    };
    using T = AdEventType;
    // The 60 s show is longer than the 50 s pumpUntil() covers, so in the second case only
    // closeShownAd() can end it. The 0.02 s show runs out by itself.
    const Case cases[] = {
        {"watched to the end", 0.02, false, {T::Opened, T::Rewarded, T::Closed}},
        {"closed early after a tap", 60, true, {T::Opened, T::LeftApplication, T::Closed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk = makeSdk(quickNetwork(0.01, c.showSeconds));
        RewardedVideo video = sdk->rewardedVideo();
        video.load(request, kDefaults.rewardedVideoUnitId);
        settle();
        Recorder recorder;
        recorder.listen(video, Recorder::kShowEvents); // the next load may land at any point of the show
        video.show();
        EXPECT_FALSE(video.isLoaded()) << "one show per load";
        // The game loads the next video while this one is still on screen.
        video.load(request, kDefaults.rewardedVideoUnitId);
        // The clock has not moved since show(), so neither the next load nor the end of the show
        // can be due, and Opened arrives alone.
        sdk->pump();
        ASSERT_EQ(recorder.types(), std::vector<AdEventType>{T::Opened});
        if (c.closeEarly) {
            ASSERT_TRUE(sdk->shownAd());
            EXPECT_GT(sdk->shownAd()->secondsLeft, 0);
            sdk->clickShownAd();
            sdk->pump();
            EXPECT_TRUE(sdk->shownAd()) << "a tap leaves the ad on screen";
            // Ends the show before its time, which gives Closed without Rewarded.
            sdk->closeShownAd();
        }
        // The show's end and the second load can come in either order, so wait for both before
        // comparing.
        ASSERT_TRUE(pumpUntil([&] { return !sdk->shownAd() && video.isLoaded(); }));
        sdk->pump();
        EXPECT_EQ(recorder.types(), c.events);
        for (const AdEvent& e : recorder.events) {
            // Only the case watched to the end has a reward to check. That it is present at all is
            // established by the comparison of types above.
            if (e.type != T::Rewarded) continue;
            EXPECT_EQ(e.reward.type, kDefaults.reward.type);
            EXPECT_EQ(e.reward.amount, kDefaults.reward.amount);
        }
        EXPECT_EQ(counts(AdFormat::RewardedVideo).shows, 1);
        // The video that was shown and the one requested during its show.
        EXPECT_EQ(counts(AdFormat::RewardedVideo).loads, 2);
    }
}

TEST_F(AdsSdkTest, AShownAdClosesItselfWhenTheClockReachesItsTimeAndAnEarlyCloseEndsOnlyItsShow) {
    sdk = makeSdk(quickNetwork(0.01, 5));
    Interstitial first = sdk->createInterstitial(kDefaults.interstitialUnitId);
    Interstitial second = sdk->createInterstitial(kDefaults.interstitialUnitId);
    // Each ad has its own recorder, so a Closed event credited to the wrong ad would be noticed.
    Recorder heardFirst, heardSecond;
    heardFirst.listen(first, Recorder::kShowEvents);
    heardSecond.listen(second, Recorder::kShowEvents);
    first.load(request);
    second.load(request);
    settle();

    first.show();
    // The show lasts 5 s: at 4.99 s it is still up, and the further 0.01 s reaches its end
    // exactly, which is enough to close it.
    advance(4.99);
    EXPECT_TRUE(sdk->shownAd());
    advance(0.01);
    EXPECT_FALSE(sdk->shownAd());
    EXPECT_EQ(heardFirst.types(), (std::vector<AdEventType>{AdEventType::Opened, AdEventType::Closed}));

    // Closed by the player after 1 s; the next ad's show must not end when the first one's time is up.
    first.load(request);
    // One load pays for one show, so `first` needs a new load, while `second` still holds its own.
    settle();
    first.show();
    advance(1);
    sdk->closeShownAd();
    second.show();
    // This is 5.5 s after `first` opened, past the time when its own show would have ended.
    // `second` opened 1 s later than `first` and has used 4.5 s of its 5 s, so 0.5 s must remain.
    advance(4.5);
    ASSERT_TRUE(sdk->shownAd());
    EXPECT_NEAR(sdk->shownAd()->secondsLeft, 0.5, 1e-9);
    advance(0.5);
    EXPECT_FALSE(sdk->shownAd());
    EXPECT_EQ(heardSecond.types(), (std::vector<AdEventType>{AdEventType::Opened, AdEventType::Closed}));
}

TEST_F(AdsSdkTest, AFullScreenAdDoesNotShowOverAnother) {
    RewardedVideo video = sdk->rewardedVideo();
    Interstitial ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    video.load(request, kDefaults.rewardedVideoUnitId);
    ad.load(request);
    settle();
    // Video and interstitial share a single full-screen slot. The first to show holds it until it
    // closes.
    video.show();
    ad.show();
    EXPECT_EQ(sdk->shownAd()->format, AdFormat::RewardedVideo);
    EXPECT_TRUE(ad.isLoaded()) << "the refused ad keeps its load";
    EXPECT_TRUE(log.contains("rewardedVideo is on screen; interstitial not shown"));
}

TEST_F(AdsSdkTest, SubscriptionsAddAndRemoveSafelyEvenDuringDelivery) {
    RewardedVideo video = sdk->rewardedVideo();
    std::vector<std::string> heard;
    const SubscriptionId kept =
        video.subscribe(AdEventType::Loaded, [&](const AdEvent&) { heard.push_back("kept"); });
    const SubscriptionId dropped =
        video.subscribe(AdEventType::Loaded, [&](const AdEvent&) { heard.push_back("dropped"); });
    // Declared before the subscription because the handler reads it by reference. By the time the
    // handler runs, the id has been assigned.
    SubscriptionId selfRemoving = 0;
    selfRemoving = video.subscribe(AdEventType::Loaded, [&](const AdEvent&) {
        heard.push_back("once");
        EXPECT_TRUE(video.unsubscribe(selfRemoving));
        video.subscribe(AdEventType::Loaded, [&](const AdEvent&) { heard.push_back("late"); });
    });
    // Throws in the middle of the list: the SDK logs the error with the event's name and goes on
    // to the next handler.
    video.subscribe(AdEventType::Loaded,
                    [](const AdEvent&) { throw std::runtime_error("missing receiver"); });
    video.subscribe(AdEventType::Loaded, [&](const AdEvent&) { heard.push_back("after throw"); });
    video.subscribe(AdEventType::FailedToLoad, [&](const AdEvent&) { heard.push_back("wrong type"); });

    EXPECT_TRUE(video.unsubscribe(dropped));
    // An id that has already been removed, or was never issued, gives false and changes nothing.
    EXPECT_FALSE(video.unsubscribe(dropped));
    EXPECT_FALSE(video.unsubscribe(9999));

    video.load(request, kDefaults.rewardedVideoUnitId);
    settle();
    // Handlers run in the order they subscribed. "late" is missing because it was added during
    // this delivery, and a handler added then first hears the next event.
    EXPECT_EQ(heard, (std::vector<std::string>{"kept", "once", "after throw"}));
    EXPECT_TRUE(log.contains("missing receiver (in ads loaded handler)"));

    heard.clear();
    video.load(request, kDefaults.rewardedVideoUnitId);
    settle();
    // "once" removed itself in the first round, and "late" now comes last because it subscribed
    // last.
    EXPECT_EQ(heard, (std::vector<std::string>{"kept", "after throw", "late"}));
    EXPECT_TRUE(video.unsubscribe(kept));
}

TEST_F(AdsSdkTest, AHandlerMayDestroyItsOwnAd) {
    Interstitial ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    int laterCalls = 0;
    // Assigning to `ad` destroys the ad whose event is being delivered, along with its handler
    // list, while that list is being walked.
    ad.subscribe(AdEventType::Loaded,
                 [&](const AdEvent&) { ad = sdk->createInterstitial(kDefaults.interstitialUnitId); });
    ad.subscribe(AdEventType::Loaded, [&](const AdEvent&) { ++laterCalls; });
    ad.load(request);
    settle();
    EXPECT_EQ(laterCalls, 0) << "the destroyed ad's other listeners went with it";
    // `ad` is now the replacement, which is valid but was never asked to load.
    EXPECT_TRUE(ad);
    EXPECT_FALSE(ad.isLoaded());
}

TEST_F(AdsSdkTest, ShutsDownCleanlyWithLoadsInFlightAndLeavesItsAdsInert) {
    // An hour's delay keeps every load below unanswered until the SDK is destroyed.
    sdk->setSettings(quickNetwork(3600));
    int heard = 0;
    bool initialised = false;
    sdk->initialize([&] { initialised = true; });
    Interstitial ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    RewardedVideo video = sdk->rewardedVideo();
    ad.subscribe(AdEventType::Loaded, [&](const AdEvent&) { ++heard; });
    // Each `extra` is destroyed at the end of its turn, leaving a load in flight with no ad behind
    // it.
    for (int i = 0; i < 5; ++i) {
        Interstitial extra = sdk->createInterstitial(kDefaults.interstitialUnitId);
        extra.load(request);
    }
    ad.load(request);
    video.load(request, kDefaults.rewardedVideoUnitId);
    sdk.reset(); // must not wait out the hour

    // The ads do not keep the SDK alive. Calls on them afterwards do nothing but log, and
    // subscribe() returns 0, which stands for no subscription.
    EXPECT_FALSE(ad);
    EXPECT_FALSE(ad.isLoaded());
    ad.load(request);
    video.show();
    EXPECT_EQ(ad.subscribe(AdEventType::Closed, [](const AdEvent&) {}), 0u);
    EXPECT_TRUE(log.contains("ads: cannot load interstitial: the ads SDK is gone"));
    EXPECT_EQ(heard, 0);
    // The start-up callback was still waiting for a pump, so it is dropped along with the loads.
    EXPECT_FALSE(initialised);
}

TEST_F(AdsSdkTest, InitialisationCompletesAtTheNextPump) {
    std::thread::id calledOn;
    sdk->initialize([&] { calledOn = std::this_thread::get_id(); });
    EXPECT_FALSE(sdk->state().initialized);
    // A default-constructed id matches no running thread, so equality means the callback has not
    // run yet.
    EXPECT_EQ(calledOn, std::thread::id());
    // The clock has not moved: start-up needs a pump but does not wait for the network delay.
    sdk->pump();
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(sdk->state().initialized);
}

TEST_F(AdsSdkTest, UnitIdsMustHaveTheNetworksForm) {
    struct Case {
        std::string id;
        bool wellFormed;
    };
    // The accepted form is "ca-app-pub-", 16 digits, a slash and 10 digits: 11 + 16 + 1 + 10 = 38
    // characters. Apart from the empty id, each bad one breaks a single part: the length, a digit,
    // the slash or a dash.
    const Case cases[] = {
        {kDefaults.bannerUnitId, true},
        {kDefaults.interstitialUnitId, true},
        {kDefaults.rewardedVideoUnitId, true},
        {"", false},
        {"ca-app-pub-3940256099942544/630097811", false},   // 37 characters
        {"ca-app-pub-3940256099942544/63009781110", false}, // 39
        {"ca-app-pub-39402560999425x4/6300978111", false},
        {"ca-app-pub-3940256099942544-6300978111", false},
        {"ca-app-pub_3940256099942544/6300978111", false},
        {"ca-app-pub-3940256099942544/63009 8111", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWellFormedUnitId(c.id), c.wellFormed) << c.id;

    Recorder recorder;
    Interstitial ad = sdk->createInterstitial("not-an-ad-unit");
    recorder.listen(ad);
    ad.load(request);
    EXPECT_TRUE(log.contains("ads: cannot load interstitial: malformed ad-unit id \"not-an-ad-unit\""));
    // Creating the ad accepted the id, and load() refused it. The failure still arrives through a
    // pump like other events, but without the network delay.
    sdk->pump();
    ASSERT_EQ(recorder.types(), std::vector<AdEventType>{AdEventType::FailedToLoad});
    EXPECT_EQ(recorder.events[0].error, "malformed ad-unit id");
    EXPECT_EQ(counts(AdFormat::Interstitial).failures, 1);
}

TEST_F(AdsSdkTest, BadTimesInSettingsAreRefusedFieldByField) {
    const double bad[] = {-1, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        // Puts known good times back on each pass, so a refused value has something definite to
        // fall back to.
        sdk->setSettings(quickNetwork(0.25, 7));
        AdsSettings s = sdk->settings();
        s.networkDelaySeconds = value;
        s.showDurationSeconds = value;
        s.loadsSucceed = false;
        log.clear();
        sdk->setSettings(s);
        EXPECT_EQ(sdk->settings().networkDelaySeconds, 0.25);
        EXPECT_EQ(sdk->settings().showDurationSeconds, 7);
        EXPECT_FALSE(sdk->settings().loadsSucceed) << "the valid fields still apply";
        // One error for each refused time. The log was cleared just before the call, so nothing
        // earlier is counted.
        EXPECT_EQ(log.count(LogLevel::Error), 2);
    }
}

TEST_F(AdsSdkTest, BannerVisibilityAndTheStateLine) {
    BannerView banner = sdk->createBanner(kDefaults.bannerUnitId, AdSize::standardBanner(), AdPosition::Top);
    // isShown() tells only whether the banner is allowed to be visible. bannerOnScreen() also
    // needs it to be loaded.
    EXPECT_TRUE(banner.isShown()) << "a new banner is visible and appears once loaded";
    EXPECT_FALSE(sdk->bannerOnScreen());
    banner.load(request);
    settle();
    ASSERT_TRUE(sdk->bannerOnScreen());
    EXPECT_EQ(sdk->bannerOnScreen()->size, (AdSize{320, 50}));
    EXPECT_EQ(sdk->bannerOnScreen()->position, AdPosition::Top);
    banner.hide();
    EXPECT_FALSE(sdk->bannerOnScreen());
    banner.show();
    // After a first appearance, a hide and two show() calls, the state below still counts one
    // show.
    banner.show();

    Interstitial ad = sdk->createInterstitial(kDefaults.interstitialUnitId);
    ad.load(request);
    // A null callback is accepted, and start-up still completes at the next pump.
    sdk->initialize(nullptr);
    settle();

    auto state = nlohmann::json::parse(sdk->stateJson());
    EXPECT_EQ(state["initialized"], true);
    EXPECT_EQ(state["banner"],
              nlohmann::json::parse(
                  R"({"loaded":true,"shown":true,"requests":1,"loads":1,"failures":0,"shows":1})"));
    EXPECT_EQ(state["interstitial"]["loaded"], true);
    EXPECT_EQ(state["rewardedVideo"]["loaded"], false);
    // "showing" covers full-screen ads only: the banner is on screen here and the field is still
    // null.
    EXPECT_TRUE(state["showing"].is_null());

    ad.show();
    banner.hide();
    // There is no pump in between, so the state reflects show() and hide() at once. Only the
    // events wait.
    state = nlohmann::json::parse(sdk->stateJson());
    EXPECT_EQ(state["banner"]["shown"], false);
    EXPECT_EQ(state["interstitial"]["loaded"], false);
    EXPECT_EQ(state["interstitial"]["shows"], 1);
    EXPECT_EQ(state["showing"]["format"], "interstitial");
    EXPECT_EQ(state["showing"]["unitId"], kDefaults.interstitialUnitId);
    EXPECT_GT(state["showing"]["secondsLeft"].get<double>(), 0);
    EXPECT_EQ(sdk->stateJson().find('\n'), std::string::npos);
}

} // namespace
} // namespace gw::ads
