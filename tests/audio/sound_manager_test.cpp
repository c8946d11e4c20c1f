/*
 * Exercises SoundManager inside a running test engine, judging it by the captured output level,
 * the state of its two audio sources, its log lines and the stored setting. Most tests get the
 * service from Instance(), which finds one in the scene or creates one and keeps it in a static
 * handle. Destroying the kept service raises applicationIsQuitting, and from then on Instance()
 * yields an empty handle, so both statics have to be put back before another service can be
 * obtained. The stored sound flag is read when the component is added, so a test must write the
 * setting first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace {

using gw::AudioClipPtr;

class SoundManagerTest : public gw::test::EngineFixture {
  protected:
    SoundManagerTest() {
        // The service's statics outlive the previous test's engine; each engine is a new run.
        SoundManager::applicationIsQuitting = false;
        SoundManager::_instance.reset();
        // The tests load scenes by their position in this list: 0 is Menu and 1 is Level.
        engine.setBuildList({{"Menu", nullptr}, {"Level", nullptr}});
    }
    // The first call in a test creates the service if the scene has none. The dereference needs a
    // live service, so the tests that destroy it check the handle from Instance() instead.
    SoundManager& sound() { return *SoundManager::Instance(); }
    // The loudest sample a player hears over the next `seconds`.
    float heard(float seconds) {
        gw::AudioCapture& capture = engine.system<gw::AudioSystem>().capture();
        // The mark is taken before stepping, so the peak covers just the frames produced in this
        // call and nothing that sounded earlier.
        const std::uint64_t mark = capture.totalFrames();
        stepSeconds(seconds);
        return capture.peakSince(mark);
    }

    const AudioClipPtr music = gw::synth::menuMusic();
    const AudioClipPtr click = gw::synth::buttonClick();
};

// Peaks are compared with this small threshold rather than with exact zero.
constexpr float kSilence = 1e-6f;

TEST_F(SoundManagerTest, TheFirstAccessFindsOrCreatesTheServiceAndLogsWhatItDid) {
    struct Case {
        const char* name;
        int placedInScene;
        const char* line;
        gw::LogLevel level;
    };
    const Case cases[] = {
        {"none anywhere", 0,
         "[Singleton] An instance of SoundManager is needed in the scene, so '(singleton) SoundManager'",
         gw::LogLevel::Info},
        {"one in the scene", 1, "[Singleton] Using instance already created: Sound 0", gw::LogLevel::Info},
        {"two in the scene", 2,
         "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
         "the scene might fix it.",
         gw::LogLevel::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.loadSceneNow(0);
        // Destroying the service at the end of the previous case raised this flag. Left up, it
        // would make Instance() return an empty handle and the next case would fail at its first
        // assertion.
        SoundManager::applicationIsQuitting = false;
        SoundManager::_instance.reset();
        for (int i = 0; i < c.placedInScene; ++i)
            engine.activeScene().createObject("Sound " + std::to_string(i)).addComponent<SoundManager>();
        // Cleared after the setup so that the single line expected below can come only from the
        // first access.
        log.clear();

        const gw::Handle<SoundManager> first = SoundManager::Instance();
        ASSERT_TRUE(first);
        ASSERT_EQ(log.lines().size(), 1u) << log.dump();
        EXPECT_EQ(log.lines()[0].level, c.level);
        EXPECT_TRUE(log.contains(c.line)) << log.dump();
        std::vector<gw::AudioSource*> channels;
        // One source is the music channel (_BGAudioSource), the other the effects channel
        // (_FGAudioSource). The count holds for a placed service as well as a created one.
        first->object().getComponents(channels);
        EXPECT_EQ(channels.size(), 2u);
        EXPECT_TRUE(SoundManager::Instance() == first);
        EXPECT_EQ(log.lines().size(), 1u) << "later accesses log nothing";
        if (c.placedInScene == 0) {
            EXPECT_EQ(first->object().name(), "(singleton) SoundManager");
            // Living in the persistent scene is what lets a created service outlast scene loads;
            // one placed in a scene goes with that scene.
            EXPECT_EQ(&first->object().scene(), &engine.persistentScene());
        }
        engine.destroy(first->object()); // the next case starts with none kept
    }
}

TEST_F(SoundManagerTest, TheCreatedServiceSurvivesLoadsButOneFromASceneEndsEveryLaterAccess) {
    const gw::Handle<SoundManager> created = SoundManager::Instance();
    created->PlayBackgroundMusic(music);
    engine.loadSceneNow(1);
    stepFrames(2);
    ASSERT_TRUE(created);
    EXPECT_TRUE(SoundManager::Instance() == created);
    EXPECT_TRUE(created->_BGAudioSource->isPlaying()) << "the music carries over";

    engine.destroy(created->object());
    EXPECT_TRUE(SoundManager::applicationIsQuitting);
    // Cleared so that the warning count covers only the access on the next line. The throwing
    // access further down comes after the count for the same reason.
    log.clear();
    EXPECT_FALSE(SoundManager::Instance());
    EXPECT_TRUE(log.contains("[Singleton] Instance 'SoundManager' already destroyed on application quit. "
                             "Won't create again - returning null."));
    EXPECT_EQ(log.count(gw::LogLevel::Warning), 1);
    EXPECT_THROW(SoundManager::Instance()->PlayEffect(click), gw::MissingReferenceError)
        << "callers that do not check meet the engine's missing-reference error";
}

TEST_F(SoundManagerTest, ASceneServiceEndsWithItsScene) {
    engine.loadSceneNow(0);
    engine.activeScene().createObject("Sound").addComponent<SoundManager>();
    // This access makes the scene's own service the kept one. The load that follows then destroys
    // it, which raises the flag although nothing is quitting.
    ASSERT_TRUE(SoundManager::Instance());
    engine.loadSceneNow(1);
    EXPECT_TRUE(SoundManager::applicationIsQuitting);
    EXPECT_FALSE(SoundManager::Instance());
}

// Music playing, then a switch; then the music channel is stopped and a button click is played.
TEST_F(SoundManagerTest, SwitchesSilenceTheirChannelsInWhatThePlayerHears) {
    struct Case {
        const char* name;
        std::function<void(SoundManager&)> flip;
        bool musicHeard;
        bool clickHeard;
        // Expected EnableSounds() after the flip. Muting one channel leaves it true, while Pause()
        // turns it off just as EnableSounds(false) does.
        bool soundsFlag;
    };
    const Case cases[] = {
        {"all on", [](SoundManager&) {}, true, true, true},
        {"music off", [](SoundManager& s) { s.MusicEnabled(false); }, false, true, true},
        {"effects off", [](SoundManager& s) { s.EffectsEnabled(false); }, true, false, true},
        {"paused", [](SoundManager& s) { s.Pause(); }, false, false, false},
        {"paused and resumed",
         [](SoundManager& s) {
             s.Pause();
             s.Resume();
         },
         true, true, true},
        {"sounds off", [](SoundManager& s) { s.EnableSounds(false); }, false, false, false},
    };
    SoundManager& s = sound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one service, so each starts by undoing the previous flip. This has to
        // precede PlayBackgroundMusic(), which drops its request while sounds are off.
        s.EnableSounds(true);
        s.MusicEnabled(true);
        s.EffectsEnabled(true);
        s.PlayBackgroundMusic(music);
        c.flip(s);
        EXPECT_EQ(heard(0.25f) > kSilence, c.musicHeard);
        EXPECT_EQ(s.EnableSounds(), c.soundsFlag);

        // With the music stopped and silence confirmed, any sound measured next must be the click.
        s._BGAudioSource->stop();
        ASSERT_LT(heard(0.05f), kSilence);
        s.PlayEffect(click);
        // Measuring also moves time on by 0.1 s, which is enough for the click to finish before
        // the check below.
        EXPECT_EQ(heard(0.1f) > kSilence, c.clickHeard);
        EXPECT_EQ(s.IsEffectsPlaying(), false) << "the click is over";
    }
}

TEST_F(SoundManagerTest, MusicStartsAgainFromTheBeginning) {
    struct Case {
        const char* name;
        std::function<void(SoundManager&)> action;
    };
    const Case cases[] = {
        {"music switched off and on",
         [](SoundManager& s) {
             s.MusicEnabled(false);
             s.MusicEnabled(true);
         }},
        {"pause and resume",
         [](SoundManager& s) {
             s.Pause();
             s.Resume();
         }},
        {"the playing clip requested again", [this](SoundManager& s) { s.PlayBackgroundMusic(music); }},
    };
    SoundManager& s = sound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.PlayBackgroundMusic(music);
        stepSeconds(1);
        ASSERT_GT(s._BGAudioSource->time(), 0.9f);
        c.action(s);
        EXPECT_TRUE(s._BGAudioSource->isPlaying());
        // Exactly zero can be expected because no frame is stepped between the action and this
        // check; the position was above 0.9 s just before.
        EXPECT_EQ(s._BGAudioSource->time(), 0.0f);
        EXPECT_TRUE(s._BGAudioSource->loop());
    }
}

TEST_F(SoundManagerTest, VolumesKeepTheValueButTheChannelGetsItWithinZeroToOne) {
    struct Case {
        float set, kept, channel;
    };
    // Only the lower bound applies to the kept value: 1.5 stays 1.5 while the channel gets 1, but
    // -0.2 becomes 0 in both.
    const Case cases[] = {{1.5f, 1.5f, 1}, {-0.2f, 0, 0}, {0.4f, 0.4f, 0.4f}};
    SoundManager& s = sound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        s.EffectsVolume(c.set);
        s.MusicVolume(c.set);
        EXPECT_FLOAT_EQ(s._effectsVolume, c.kept);
        EXPECT_FLOAT_EQ(s._musicVolume, c.kept);
        EXPECT_FLOAT_EQ(s._FGAudioSource->volume(), c.channel);
        EXPECT_FLOAT_EQ(s._BGAudioSource->volume(), c.channel);
    }
}

TEST_F(SoundManagerTest, TheStoredFlagIsReadIgnoringCaseAndBlanks) {
    struct Case {
        const char* stored; // null: nothing stored
        bool enabled;
    };
    // Only the word "false", after trimming and ignoring case, turns sound off. Other text such as
    // "no" or "Fals" leaves it on, as does a missing entry.
    const Case cases[] = {{nullptr, true},  {"False", false}, {"  fALSE\t", false}, {"True", true},
                          {" TRUE ", true}, {"no", true},     {"", true},           {"Fals", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            gw::settings().setText(SoundManager::SETTINGS_KEY, c.stored);
        else
            gw::settings().remove(SoundManager::SETTINGS_KEY);
        // A fresh component is needed for each case, since the flag is taken from the settings as
        // the component is added.
        gw::Object& holder = create("Sound");
        EXPECT_EQ(holder.addComponent<SoundManager>()._soundEnabled, c.enabled);
        engine.destroy(holder);
    }
}

TEST_F(SoundManagerTest, WithTheStoredFlagOffOnlyTheUncheckedPlayPlaysUntilSoundsAreOn) {
    // Must come before sound(), which creates the service and so reads the flag.
    gw::settings().setText(SoundManager::SETTINGS_KEY, "False");
    SoundManager& s = sound();
    ASSERT_FALSE(s.EnableSounds());
    s.PlayEffect(click);
    s.PlayBackgroundMusic(music);
    EXPECT_LT(heard(0.2f), kSilence);
    EXPECT_FALSE(s._BGAudioSource->clip()) << "the request was dropped, not set up";

    // The second argument is the loop choice, not a request to skip the check: false plays the
    // click once. This overload plays even while sounds are off.
    s.PlayEffect(click, false);
    EXPECT_TRUE(s.IsEffectsPlaying());
    EXPECT_GT(heard(0.1f), kSilence);

    s.Resume();
    // The music has to be requested again, because the request made while sounds were off left no
    // clip for Resume() to start.
    s.PlayBackgroundMusic(music);
    EXPECT_GT(heard(0.2f), kSilence);
    EXPECT_TRUE(s._BGAudioSource->isPlaying());

    // Switch changes last for the run unless persisted.
    EXPECT_EQ(gw::settings().getText(SoundManager::SETTINGS_KEY), "False");
    // Writes the current flag, which Resume() turned on, so the stored "False" becomes "True".
    s.PersistSetting();
    EXPECT_EQ(gw::settings().getText(SoundManager::SETTINGS_KEY), "True");
    s.EnableSounds(false);
    s.PersistSetting();
    EXPECT_EQ(gw::settings().getText(SoundManager::SETTINGS_KEY), "False");
}

TEST_F(SoundManagerTest, ForegroundPlays) {
    SoundManager& s = sound();
    log.clear();
    s.Play();
    EXPECT_TRUE(log.contains("Default Audio Clip is required for SoundManager "));
    EXPECT_FALSE(s._BGAudioSource->isPlaying());
    s.DefaultBGClip(music);
    s.Play();
    EXPECT_TRUE(s._BGAudioSource->isPlaying());
    EXPECT_TRUE(s._BGAudioSource->clip() == music);

    // A one-shot leaves the channel's clip alone; a vocal replaces it; a looping effect runs until stopped.
    const AudioClipPtr voice = gw::synth::voiceLine(gw::synth::VoiceLine::HelpMe);
    s.PlayVocal(voice);
    s.PlayEffect(click);
    EXPECT_TRUE(s._FGAudioSource->clip() == voice);
    s.PlayVocal(nullptr);
    s.PlayEffect(nullptr);
    EXPECT_TRUE(s._FGAudioSource->clip() == voice) << "no clip, no change";
    s.PlayEffect(click, true);
    // A single click is over within 0.1 s, so still playing after a full second shows that it
    // loops.
    stepSeconds(1);
    EXPECT_TRUE(s.IsEffectsPlaying());
    // Passing no clip still stops the looping click, so the caller need not name what is playing.
    s.StopEffect(nullptr);
    EXPECT_FALSE(s.IsEffectsPlaying());
}

} // namespace
