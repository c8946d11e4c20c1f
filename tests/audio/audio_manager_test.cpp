/*
 * Drives an AudioManager in a bare scene and checks it both by the state of its channels and by
 * the peak of the sound the engine puts out. Music and effects each have a kept channel, a child
 * of the manager's object, while one-shot sounds get a further child each. The sound and music
 * flags and the registered instances are static and shared by the whole process, so the fixture
 * turns both flags on before it makes its manager. The last tests cover which manager or catalogue
 * is registered when there are several or when the scene changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/EngineFixture.h"

namespace {

using gw::AudioClipPtr;

class AudioManagerTest : public gw::test::EngineFixture {
  protected:
    // The first scene must be loaded before anything is created, since the objects go into the
    // active scene. The second is there for the tests that change scene.
    AudioManagerTest() {
        // Process-wide flags: each test is a fresh run.
        AudioManager::IsSoundOn = true;
        AudioManager::IsMusicOn = true;
        engine.setBuildList({{"Menu", nullptr}, {"Level", nullptr}});
        engine.loadSceneNow(0);
        manager = &engine.activeScene().createObject("Audio").addComponent<AudioManager>();
        manager->SoundBtnEnabledImage = "sound-on";
        manager->SoundBtnDisabledImage = "sound-off";
        manager->MusicBtnEnabledImage = "music-on";
        manager->MusicBtnDisabledImage = "music-off";
        // Image and button share one object: the toggles are handed only the button, yet the tests
        // expect the image's sprite to change.
        gw::Object& toggle = engine.activeScene().createObject("Toggle");
        face = &toggle.addComponent<gw::Image>();
        button = &toggle.addComponent<gw::Button>();
    }
    // Steps the engine and returns the loudest peak of that stretch alone; the mark is taken first
    // so that earlier sound is not counted.
    float heard(float seconds) {
        gw::AudioCapture& capture = engine.system<gw::AudioSystem>().capture();
        const std::uint64_t mark = capture.totalFrames();
        stepSeconds(seconds);
        return capture.peakSince(mark);
    }

    AudioManager* manager = nullptr;
    gw::Image* face = nullptr;
    gw::Button* button = nullptr;
    const AudioClipPtr music = gw::synth::menuMusic();
    const AudioClipPtr shot = gw::synth::gunShot();
    const AudioClipPtr click = gw::synth::buttonClick();
};

// Peaks below this count as silence; it is 120 dB under a full-scale peak of 1.
constexpr float kSilence = 1e-6f;

TEST_F(AudioManagerTest, TheMusicTogglePausesAndResumesTheMusicAndSwapsTheFace) {
    manager->PlaySingleBg(music, 0.8f, true);
    stepSeconds(0.5f);
    gw::AudioSource& channel = *manager->SoundSource;
    EXPECT_EQ(channel.object().name(), music->name()) << "the channel's object is named after its clip";
    EXPECT_TRUE(&channel.transform().parent()->object() == &manager->object());

    manager->MusicToggling(button);
    EXPECT_FALSE(AudioManager::IsMusicOn);
    EXPECT_EQ(face->sprite(), "music-off");
    EXPECT_FALSE(channel.isPlaying());
    // The channel has played for about half a second here. The next check steps 0.2 seconds more
    // in silence, so finding the same time after the second toggle shows a pause and not a restart
    // or a muted channel.
    const float pausedAt = channel.time();
    EXPECT_GT(pausedAt, 0.4f);
    EXPECT_LT(heard(0.2f), kSilence);

    manager->MusicToggling(button);
    EXPECT_TRUE(AudioManager::IsMusicOn);
    EXPECT_EQ(face->sprite(), "music-on");
    EXPECT_TRUE(channel.isPlaying());
    EXPECT_FLOAT_EQ(channel.time(), pausedAt) << "it goes on where it stopped";
    EXPECT_GT(heard(0.2f), kSilence);
}

// With music off, PlaySingleBg still sets clip, volume and looping but plays nothing; the toggle
// alone then starts the channel, without a second call.
TEST_F(AudioManagerTest, MusicSetUpWhileMusicIsOffStartsWhenTheToggleTurnsItOn) {
    manager->MusicToggling(button);
    manager->PlaySingleBg(music, 0.5f, false);
    gw::AudioSource& channel = *manager->SoundSource;
    EXPECT_TRUE(channel.clip() == music);
    EXPECT_TRUE(channel.loop()) << "set up looping whatever was asked";
    EXPECT_FLOAT_EQ(channel.volume(), 0.5f);
    EXPECT_TRUE(channel.playOnEnable());
    EXPECT_LT(heard(0.2f), kSilence);

    manager->MusicToggling(button);
    EXPECT_TRUE(channel.isPlaying());
    EXPECT_GT(heard(0.2f), kSilence);
}

TEST_F(AudioManagerTest, ResumeFollowsTheSoundFlagNotTheMusicFlag) {
    struct Case {
        bool soundOn, musicOn, plays;
    };
    const Case cases[] = {{true, false, true}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.soundOn << ", music " << c.musicOn);
        // Both flags go back on for each case, because PlaySingleBg would not start the music with
        // its flag off. They are then set directly, as the toggles would themselves pause or
        // resume the channel.
        AudioManager::IsSoundOn = AudioManager::IsMusicOn = true;
        manager->PlaySingleBg(music, 1, true);
        manager->StopSingle();
        ASSERT_FALSE(manager->SoundSource->isPlaying());
        AudioManager::IsSoundOn = c.soundOn;
        AudioManager::IsMusicOn = c.musicOn;
        manager->ResumeBgSound();
        EXPECT_EQ(manager->SoundSource->isPlaying(), c.plays);
    }
}

// PlaySingleSfx swaps the clip even on a busy channel but does not start it. No frame is stepped
// between reading the time and checking it, so a restart would show as a time of 0.
TEST_F(AudioManagerTest, AnEffectStillPlayingIsNotCutByTheNextOne) {
    manager->PlaySingleSfx(shot, 1);
    stepFrames(3);
    gw::AudioSource& channel = *manager->SfxSource;
    const float into = channel.time();
    ASSERT_GT(into, 0.0f);
    manager->PlaySingleSfx(click, 1);
    EXPECT_TRUE(channel.clip() == click) << "the new clip is set up";
    EXPECT_FALSE(channel.loop());
    EXPECT_FLOAT_EQ(channel.time(), into) << "nothing new started";

    manager->StopSFx();
    EXPECT_FALSE(channel.isPlaying());
    manager->PlaySingleSfx(click, 1);
    EXPECT_TRUE(channel.isPlaying()) << "a stopped channel plays the new clip";
}

TEST_F(AudioManagerTest, TheSoundToggleSwapsTheFaceAndGatesEffectsButLeavesAPlayingSoundAlone) {
    manager->PlaySingleBg(music, 1, true);
    manager->SoundToggling(button);
    EXPECT_FALSE(AudioManager::IsSoundOn);
    EXPECT_EQ(face->sprite(), "sound-off");
    EXPECT_TRUE(manager->SoundSource->isPlaying());

    manager->PlaySingleSfx(shot, 1);
    EXPECT_FALSE(manager->SfxSource->isPlaying());
    // This differs from the call with sound on, which leaves the effects channel not looping.
    EXPECT_TRUE(manager->SfxSource->loop()) << "set up looping, not played";
    manager->PlayOnShot(shot, 1, nullptr);
    // The two children are the music and effects channels, made by the calls above.
    EXPECT_EQ(manager->transform().children().size(), 2u) << "no channel made while sound is off";

    manager->SoundToggling(button);
    EXPECT_EQ(face->sprite(), "sound-on");
    manager->PlayOnShot(shot, 0.3f, nullptr);
    ASSERT_EQ(manager->transform().children().size(), 3u);
    // The newest channel is the last child. The manager keeps no pointer to it, so stopping it
    // means passing the source in.
    gw::AudioSource& extra =
        gw::require(manager->transform().children().back()->object().getComponent<gw::AudioSource>());
    EXPECT_TRUE(extra.isPlaying());
    EXPECT_NE(&extra, manager->SfxSource.get()) << "the new channel is not kept";
    manager->StopExtraSFx(&extra);
    EXPECT_FALSE(extra.isPlaying());
    // Null must be accepted without a crash.
    manager->StopExtraSFx(nullptr);
}

TEST_F(AudioManagerTest, TheFirstManagerServesTheRunAndLaterOnesRemoveThemselves) {
    EXPECT_TRUE(AudioManager::Instance == manager);
    EXPECT_FALSE(AudioClipsSource::Instance) << "a manager never registers as the catalogue";
    engine.loadSceneNow(1);
    ASSERT_TRUE(AudioManager::Instance == manager);
    // The reference must not be used after the step below, by which time the extra manager's
    // object is gone.
    gw::Object& copy = engine.activeScene().createObject("Audio copy");
    copy.addComponent<AudioManager>();
    stepFrames(1);
    EXPECT_FALSE(engine.activeScene().find("Audio copy"));
    EXPECT_TRUE(AudioManager::Instance == manager);
}

// Only the first catalogue registers, and that one goes with its scene, while the second moves to
// the persistent scene. The survivor does not take the free place, so the next catalogue created
// can register.
TEST_F(AudioManagerTest, TwoCataloguesInOneScene) {
    gw::Object& first = engine.activeScene().createObject("Clips 1");
    gw::Object& second = engine.activeScene().createObject("Clips 2");
    AudioClipsSource& registered = first.addComponent<AudioClipsSource>();
    second.addComponent<AudioClipsSource>();
    EXPECT_TRUE(AudioClipsSource::Instance == &registered);

    // A handle can be tested after the scene change, where a plain reference would dangle if the
    // object had been destroyed.
    const gw::Handle<gw::Object> survivor(second);
    engine.loadSceneNow(1);
    EXPECT_FALSE(AudioClipsSource::Instance) << "the registered catalogue went with its scene";
    ASSERT_TRUE(survivor) << "the unregistered one is kept";
    EXPECT_EQ(&survivor->scene(), &engine.persistentScene());

    // The next scene's catalogue becomes the registered one.
    AudioClipsSource& next = engine.activeScene().createObject("Clips").addComponent<AudioClipsSource>();
    EXPECT_TRUE(AudioClipsSource::Instance == &next);
}

TEST_F(AudioManagerTest, TheSynthFillsEveryClipOfTheCatalogue) {
    AudioClipsSource& clips = engine.activeScene().createObject("Clips").addComponent<AudioClipsSource>();
    clips.fillFromSynth();
    // Pointers to members let one loop check the fields. A clip added to the catalogue is checked
    // only if it is listed here too, and a failure gives its place in this list: field 11 is
    // typewritterEfect.
    const AudioClipPtr AudioClipsSource::*fields[] = {
        &AudioClipsSource::MainMenuClip,
        &AudioClipsSource::LevelSelectionClip,
        &AudioClipsSource::GamePlayClip,
        &AudioClipsSource::PlayButtonClick,
        &AudioClipsSource::CloseButtonClip,
        &AudioClipsSource::GenericButtonClip,
        &AudioClipsSource::LevelFailedClip,
        &AudioClipsSource::LevelSuccessClip,
        &AudioClipsSource::AchievementUnlockedClip,
        &AudioClipsSource::JumpScars,
        &AudioClipsSource::typewritterEfect,
        &AudioClipsSource::grab,
        &AudioClipsSource::Hit1,
        &AudioClipsSource::Hit2,
        &AudioClipsSource::Door,
        &AudioClipsSource::LockedLock,
        &AudioClipsSource::HelpMe,
        &AudioClipsSource::CalClick,
        &AudioClipsSource::PlayerDead,
        &AudioClipsSource::Shoot,
        &AudioClipsSource::RunBack,
        &AudioClipsSource::Alaram,
        &AudioClipsSource::BusEngine,
        &AudioClipsSource::Water,
        &AudioClipsSource::Yawn,
        &AudioClipsSource::Happy,
    };
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_TRUE(clips.*fields[i]) << "field " << i + 1;
    // Names are compared rather than pointers, so the synth need not return the same clip object
    // on each call.
    EXPECT_EQ(clips.GenericButtonClip->name(), gw::synth::buttonClick()->name());
    EXPECT_EQ(clips.typewritterEfect->name(), gw::synth::typewriterTick()->name());
    EXPECT_EQ(clips.MainMenuClip->name(), gw::synth::menuMusic()->name());
}

} // namespace
