/*
 * Checks the mixer by rendering short blocks and comparing the interleaved stereo output with
 * values worked out from the clip's samples. A test adds a source, gives it a clip, starts it and
 * renders; play positions move only by the frames rendered or advanced, so the number of frames
 * between two calls is part of what is expected. One test renders on a second thread while sources
 * come and go. The last tests cover the neighbours of the mixer: which sample data a clip accepts,
 * and the ring that captures output frames.
 */
#include "platform/audio/AudioCapture.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace gw {
namespace {

// Distinct, non-repeating values so any misplaced sample shows.
AudioClipPtr ramp(const char* name, int frames, float scale = 0.001f, int channels = 1) {
    // Frame f holds (f + 1) * scale, so frame 0 is 0.001 by default and cannot be taken for
    // silence. The second channel has the opposite sign, which shows up swapped or blended
    // channels.
    std::vector<float> s(static_cast<size_t>(frames * channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(f * channels + c)] = (f + 1) * scale * (c ? -1.0f : 1.0f);
    return AudioClip::create(name, channels, std::move(s));
}

// The same value in every frame makes the output depend on gains alone, not on the play position.
AudioClipPtr constant(const char* name, int frames, float value) {
    return AudioClip::create(name, 1, std::vector<float>(static_cast<size_t>(frames), value));
}

using test::LogCapture;

// GoogleTest builds a new fixture for each test, so sources, volumes and the listener do not carry
// over from one test to the next.
class MixerTest : public ::testing::Test {
  protected:
    Mixer mixer;
    std::vector<float> out;

    // Leaves the source stopped; the test starts it with play() or playOneShot().
    MixerSourceId source(AudioClipPtr clip, AudioSourceSettings settings = {}) {
        const MixerSourceId id = mixer.addSource(settings);
        mixer.setClip(id, std::move(clip));
        return id;
    }
    // Renders `frames` frames; returns the left channel (the right one is kept in `out`).
    std::vector<float> render(int frames) {
        // 99 lies far outside full scale, so a frame the mixer leaves unwritten, or adds to
        // instead of overwriting, fails the comparison.
        out.assign(2 * static_cast<size_t>(frames), 99.0f);
        mixer.render(out.data(), frames);
        std::vector<float> left(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f)
            left[static_cast<size_t>(f)] = out[2 * static_cast<size_t>(f)];
        return left;
    }
    // Reads the block of the latest render(), so `frame` must be below the count passed there, and
    // the value has to be checked before rendering again.
    float right(int frame) const { return out[2 * static_cast<size_t>(frame) + 1]; }
};

TEST_F(MixerTest, MixingOneClipGivesItsSamplesThenSilence) {
    const auto mono = ramp("mono", 64);
    const MixerSourceId id = source(mono);
    mixer.play(id);
    const auto left = render(80);
    for (int f = 0; f < 64; ++f) {
        // A mono clip goes to both ears at full level; no pan law lowers it.
        ASSERT_FLOAT_EQ(left[f], mono->sample(f, 0)) << f;
        ASSERT_FLOAT_EQ(right(f), mono->sample(f, 0)) << f;
    }
    for (int f = 64; f < 80; ++f)
        ASSERT_EQ(left[f], 0.0f) << f; // no tail, no held last sample
    // Reaching the end stops the source and puts its time back to 0, not to the clip's length.
    EXPECT_FALSE(mixer.isPlaying(id));
    EXPECT_EQ(mixer.time(id), 0.0f);

    // A stereo clip keeps its channels apart when not spatialised.
    const auto stereo = ramp("stereo", 32, 0.001f, 2);
    mixer.setClip(id, stereo);
    mixer.play(id);
    const auto l2 = render(32);
    for (int f = 0; f < 32; ++f) {
        ASSERT_FLOAT_EQ(l2[f], stereo->sample(f, 0));
        ASSERT_FLOAT_EQ(right(f), stereo->sample(f, 1));
    }
}

TEST_F(MixerTest, VolumeIsClampedAndScalesOutput) {
    struct Case {
        float volume, stored;
    };
    // The clip is 0.5 throughout, so a volume of 1.5 is stored as 1 and gives 0.5, while -0.2 is
    // stored as 0 and gives silence.
    for (const Case c : {Case{0, 0}, Case{0.5f, 0.5f}, Case{1.5f, 1}, Case{-0.2f, 0}}) {
        AudioSourceSettings s;
        s.volume = c.volume;
        const MixerSourceId id = source(constant("c", 16, 0.5f), s);
        EXPECT_FLOAT_EQ(mixer.settings(id).volume, c.stored) << c.volume;
        mixer.play(id);
        EXPECT_FLOAT_EQ(render(4)[0], 0.5f * c.stored) << c.volume;
        // Twelve of the clip's 16 frames are still to play; without the removal they would add to
        // the next case's output.
        mixer.removeSource(id);
    }
}

TEST_F(MixerTest, NotANumberKeepsThePreviousValueWithAnError) {
    LogCapture log;
    const MixerSourceId id = mixer.addSource();
    AudioSourceSettings s;
    s.volume = 0.25f;
    s.pitch = 2;
    // Stores valid values first, so there is something to fall back on that differs from zero.
    mixer.setSettings(id, s);
    s.volume = NAN;
    s.pitch = NAN;
    const AudioSourceSettings stored = mixer.setSettings(id, s, "Soldier");
    EXPECT_FLOAT_EQ(stored.volume, 0.25f);
    EXPECT_FLOAT_EQ(stored.pitch, 2);
    // One error for each refused field, volume and pitch, with the name passed to setSettings in
    // the text.
    ASSERT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_NE(log.lines()[0].text.find("Soldier"), std::string::npos);
}

TEST_F(MixerTest, PitchResamplesTheClip) {
    const auto clip = ramp("r", 480);
    AudioSourceSettings s;
    s.pitch = 2;
    const MixerSourceId id = source(clip, s);
    mixer.play(id);
    // At pitch 2, output frame f reads sample 2f. After 239 frames the position is 478, still
    // inside the 480 samples; one more frame brings it to 480 and ends the voice.
    const auto left = render(239);
    for (int f = 0; f < 239; ++f)
        ASSERT_FLOAT_EQ(left[f], clip->sample(2 * f, 0)) << f;
    EXPECT_TRUE(mixer.isPlaying(id));
    render(1);
    EXPECT_FALSE(mixer.isPlaying(id)) << "pitch 2 plays the clip in half its length";

    // Half speed lands between samples: linear interpolation.
    s.pitch = 0.5f;
    mixer.setSettings(id, s);
    mixer.play(id);
    // The positions are 0, 0.5, 1 and 1.5. Frame 1 lies midway between samples 0.001 and 0.002 and
    // gives 0.0015; frame 2 falls on a sample again.
    const auto slow = render(4);
    EXPECT_FLOAT_EQ(slow[1], (clip->sample(0, 0) + clip->sample(1, 0)) / 2);
    EXPECT_FLOAT_EQ(slow[2], clip->sample(1, 0));
}

TEST_F(MixerTest, LoopingWrapsAndNonLoopingEnds) {
    const auto clip = ramp("loop", 100);
    AudioSourceSettings s;
    s.loop = true;
    const MixerSourceId id = source(clip, s);
    mixer.play(id);
    // 250 frames are two whole passes of 100 plus 50, so the time reported afterwards is 50 frames
    // into the clip, not the total played.
    const auto left = render(250);
    for (int f = 0; f < 250; ++f)
        ASSERT_FLOAT_EQ(left[f], clip->sample(f % 100, 0)) << f;
    EXPECT_TRUE(mixer.isPlaying(id));
    EXPECT_NEAR(mixer.time(id), 50.0f / kAudioSampleRate, 1e-7);

    // Turning looping off while playing lets the current pass finish.
    s.loop = false;
    mixer.setSettings(id, s);
    // Fifty frames of the pass are left, so the voice ends inside this block of 60.
    render(60);
    EXPECT_FALSE(mixer.isPlaying(id));
}

// Advancing without mixing must leave every voice where mixing would: the same frame ends a voice, and
// the same play position (to the bit) shows in the samples mixed afterwards.
TEST(MixerAdvanceTest, MovesVoicesExactlyAsMixingWould) {
    // Plays `chunks` blocks of `frames` frames each at one pitch; the pitch changes only between
    // steps.
    struct Step {
        float pitch;
        int chunks, frames;
    };
    struct Case {
        const char* name;
        int clipFrames;
        bool loop;
        std::vector<Step> steps;
    };
    // The numbers aim at the edges. 4 x 250 frames end a 1000-frame clip exactly at a block's end.
    // 1024 frames at 2.5 cover 2560 samples, more than eight passes of 300. In the long clip,
    // 600000 frames at pitch 1 are followed by 3000 at 0.0007, which add only 2.1 samples; pitch 3
    // then runs past the end within its 40 blocks.
    const std::vector<Case> cases = {
        {"ends on a chunk's last frame", 1000, false, {{1, 4, 250}, {1, 1, 10}}},
        {"odd pitch, looped", 777, true, {{0.93f, 20, 1024}}},
        {"wraps several times a chunk", 300, true, {{2.5f, 8, 1024}}},
        {"pitch changes while playing", 5000, true, {{1.1f, 7, 333}, {0.37f, 9, 500}, {3, 5, 701}}},
        {"a tiny pitch far into a long clip",
         700000,
         false,
         {{1, 600, 1000}, {0.0007f, 3, 1000}, {3, 40, 1000}}},
        {"held still", 100, false, {{0, 3, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both mixers get the same calls through the arrays below. The only difference is that one
        // renders each block and the other advances over it.
        Mixer mixed, advanced;
        const auto clip = ramp("r", c.clipFrames);
        AudioSourceSettings settings;
        settings.loop = c.loop;
        MixerSourceId ids[2];
        Mixer* mixers[2] = {&mixed, &advanced};
        for (int m = 0; m < 2; ++m) {
            ids[m] = mixers[m]->addSource(settings);
            mixers[m]->setClip(ids[m], clip);
            mixers[m]->play(ids[m]);
            mixers[m]->playOneShot(ids[m], clip); // one-shots never loop
        }
        // Room for 1024 stereo frames, the largest block in the table; a case with longer blocks
        // needs a larger buffer.
        std::vector<float> scratch(2 * 1024);
        int chunk = 0;
        for (const Step& step : c.steps) {
            settings.pitch = step.pitch;
            for (int m = 0; m < 2; ++m)
                mixers[m]->setSettings(ids[m], settings);
            for (int i = 0; i < step.chunks; ++i, ++chunk) {
                mixed.render(scratch.data(), step.frames);
                advanced.advance(step.frames);
                // Compared after every block, so a voice that ends too early or too late is caught
                // in the block where it happens. The times must be equal, not just near.
                ASSERT_EQ(mixed.soundingVoiceCount(), advanced.soundingVoiceCount()) << "chunk " << chunk;
                ASSERT_EQ(mixed.time(ids[0]), advanced.time(ids[1])) << "chunk " << chunk;
            }
        }
        std::vector<float> afterMixed(2 * 64), afterAdvanced(2 * 64);
        // Now both mixers mix from where they stand, so a difference in the fractional position
        // would go into the interpolated samples.
        mixed.render(afterMixed.data(), 64);
        advanced.render(afterAdvanced.data(), 64);
        EXPECT_EQ(afterMixed, afterAdvanced);
    }
}

TEST_F(MixerTest, OneShotOverlapsAndLeavesTheCurrentClipAlone) {
    const auto music = constant("music", 1000, 0.25f);
    const auto click = constant("click", 10, 0.125f);
    const MixerSourceId id = source(music);
    mixer.play(id);
    render(100);
    mixer.playOneShot(id, click);
    mixer.playOneShot(id, click, 0.5f);
    const auto left = render(20);
    // The clip, a click at full volume and a click at half volume add up to 0.4375, so the second
    // one-shot neither replaces nor cuts the first.
    EXPECT_FLOAT_EQ(left[0], 0.25f + 0.125f + 0.0625f);
    EXPECT_FLOAT_EQ(left[15], 0.25f) << "one-shots end, the clip goes on";
    // The time follows the source's own clip, 100 + 20 frames; one-shots do not move it.
    EXPECT_NEAR(mixer.time(id), 120.0f / kAudioSampleRate, 1e-7);
    EXPECT_EQ(mixer.soundingVoiceCount(), 1);

    // A one-shot on a stopped source counts as playing, and stop() ends it.
    mixer.stop(id);
    mixer.playOneShot(id, click);
    EXPECT_TRUE(mixer.isPlaying(id));
    mixer.stop(id);
    EXPECT_FALSE(mixer.isPlaying(id));
    EXPECT_EQ(render(4)[0], 0.0f);
}

TEST_F(MixerTest, OneShotPoolFullGivesWayToTheOldest) {
    // The second limit is the one-shot pool, which holds two here.
    Mixer small(Mixer::Limits{4, 2});
    const MixerSourceId id = small.addSource();
    const auto a = constant("a", 100, 0.1f), b = constant("b", 100, 0.2f), c = constant("c", 100, 0.4f);
    small.playOneShot(id, a);
    small.playOneShot(id, b);
    small.playOneShot(id, c);
    std::vector<float> o(2);
    small.render(o.data(), 1);
    // The values tell the outcomes apart: 0.6 is b + c, with the oldest dropped. Refusing the
    // newest would give 0.3, dropping b 0.5, and keeping all three 0.7.
    EXPECT_FLOAT_EQ(o[0], 0.6f);
}

TEST_F(MixerTest, PauseKeepsPosition) {
    const auto clip = ramp("p", 500);
    const MixerSourceId id = source(clip);
    mixer.play(id);
    render(100);
    mixer.pause(id);
    EXPECT_FALSE(mixer.isPlaying(id));
    const float held = mixer.time(id);
    EXPECT_NEAR(held, 100.0f / kAudioSampleRate, 1e-7);
    // Frames rendered during the pause are silent and do not move the position, so unPause() goes
    // on at sample 100, the first one not yet heard.
    EXPECT_EQ(render(50)[0], 0.0f);
    EXPECT_EQ(mixer.time(id), held);
    mixer.unPause(id);
    EXPECT_FLOAT_EQ(render(1)[0], clip->sample(100, 0));
    // play() starts over, even from a pause.
    mixer.pause(id);
    mixer.play(id);
    EXPECT_FLOAT_EQ(render(1)[0], clip->sample(0, 0));
}

TEST_F(MixerTest, DisabledSourceIsSilentAndPlayOnEnableRestarts) {
    const auto clip = ramp("d", 500);
    AudioSourceSettings s;
    s.loop = true;
    const MixerSourceId id = source(clip, s);
    mixer.play(id);
    render(100);
    mixer.playOneShot(id, clip);
    mixer.setEnabled(id, false);
    // Disabling ends both the clip and the one-shot started just before.
    EXPECT_FALSE(mixer.isPlaying(id));
    mixer.play(id);
    mixer.playOneShot(id, clip);
    EXPECT_EQ(render(10)[0], 0.0f) << "a disabled source ignores play requests";

    mixer.setEnabled(id, true);
    // Also shows that the requests made while the source was disabled were dropped, not kept for
    // later.
    EXPECT_FALSE(mixer.isPlaying(id)) << "no play-on-enable: enabling alone plays nothing";

    s.playOnEnable = true;
    mixer.setSettings(id, s);
    // The setting acts at the moment of enabling, so the source is switched off and on again after
    // it is stored.
    mixer.setEnabled(id, false);
    mixer.setEnabled(id, true);
    EXPECT_TRUE(mixer.isPlaying(id));
    // Sample 0 alone in the output means that the old position of 100 was not resumed and no
    // earlier one-shot is still sounding.
    EXPECT_FLOAT_EQ(render(1)[0], clip->sample(0, 0)) << "play-on-enable starts from the beginning";
}

TEST_F(MixerTest, ClipChangeAppliesToTheNextPlay) {
    const auto first = constant("first", 100, 0.25f), second = constant("second", 100, 0.5f);
    const MixerSourceId id = source(first);
    mixer.play(id);
    mixer.setClip(id, second);
    // The voice already sounding keeps the clip it started with.
    EXPECT_FLOAT_EQ(render(1)[0], 0.25f);
    mixer.play(id);
    // 0.5 and not 0.75: play() replaces the source's current voice instead of adding a second.
    EXPECT_FLOAT_EQ(render(1)[0], 0.5f);
    mixer.setClip(id, nullptr);
    // Changing the clip does not silence a running voice, so it is stopped first; otherwise
    // isPlaying() could be answering for the old one.
    mixer.stop(id);
    mixer.play(id);
    EXPECT_FALSE(mixer.isPlaying(id)) << "no clip, nothing plays";
}

TEST_F(MixerTest, SpatialAttenuationAndPan) {
    AudioSourceSettings s;
    s.spatialBlend = 1;
    s.rollOff = AudioRollOff::Linear;
    s.minDistance = 1;
    s.maxDistance = 10;
    s.loop = true;
    const MixerSourceId id = source(constant("s", 100, 0.5f), s);
    // The listener stands at the origin and the second vector points to its right, which is why a
    // source at +x is heard in the right ear.
    mixer.setListener({0, 0, 0}, {1, 0, 0});
    mixer.play(id);
    struct Case {
        Vec3 position;
        float left, right;
    };
    // The linear gain is 1 - (distance - min) / (max - min). At 5.5 that is 1 - 4.5 / 9 = 0.5, and
    // the 0.5 clip comes out at 0.25. At 3 it is 7/9, about 0.389. A source straight ahead reaches
    // both ears without a pan loss.
    const Case cases[] = {
        {{0, 0, 0.5f}, 0.5f, 0.5f},   // inside min distance: full, centred
        {{0, 0, 5.5f}, 0.25f, 0.25f}, // halfway: half
        {{0, 0, 10}, 0, 0},           // at max distance: silent
        {{0, 0, 30}, 0, 0},
        {{3, 0, 0}, 0, 0.5f * (1 - 2.0f / 9)}, // to the right: only the right ear
        {{-3, 0, 0}, 0.5f * (1 - 2.0f / 9), 0},
    };
    for (const Case& c : cases) {
        mixer.setPosition(id, c.position);
        const float l = render(1)[0];
        EXPECT_NEAR(l, c.left, 1e-6) << c.position.x << "," << c.position.z;
        EXPECT_NEAR(right(0), c.right, 1e-6) << c.position.x << "," << c.position.z;
    }
    // Half blended at max distance: the plain half still sounds; the listener's pose matters.
    s.spatialBlend = 0.5f;
    mixer.setSettings(id, s);
    mixer.setPosition(id, {0, 0, 10});
    // Half the gain is plain and stays at full level, half is spatial and is 0 at distance 10, so
    // 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(render(1)[0], 0.25f, 1e-6);
    mixer.setListener({0, 0, 9}, {1, 0, 0});
    // The listener is now 1 away, at the minimum distance, so the spatial half is at full level
    // too.
    EXPECT_NEAR(render(1)[0], 0.5f, 1e-6);

    // The default roll-off falls as min / distance.
    s.spatialBlend = 1;
    s.rollOff = AudioRollOff::Logarithmic;
    mixer.setSettings(id, s);
    // Puts the listener back at the origin, so the distance is 4 and the gain 1/4 with the minimum
    // distance still 1.
    mixer.setListener({0, 0, 0}, {1, 0, 0});
    mixer.setPosition(id, {0, 0, 4});
    EXPECT_NEAR(render(1)[0], 0.5f / 4, 1e-6);
}

TEST_F(MixerTest, MasterAndGroupVolumes) {
    AudioSourceSettings music;
    music.group = AudioGroup::Music;
    music.loop = true;
    const MixerSourceId a = source(constant("m", 100, 0.5f), music);
    const MixerSourceId b = source(constant("e", 100, 0.25f));
    mixer.play(a);
    mixer.play(b);
    mixer.setGroupVolume(AudioGroup::Music, 0.5f);
    // Only the music is halved, from 0.5 to 0.25; the other source keeps the default group and its
    // 0.25. The master volume below then scales the sum of both.
    EXPECT_FLOAT_EQ(render(1)[0], 0.25f + 0.25f);
    mixer.setMasterVolume(2); // clamped to 1
    EXPECT_FLOAT_EQ(mixer.masterVolume(), 1);
    mixer.setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(render(1)[0], 0.25f);
}

TEST_F(MixerTest, OutputIsClampedToFullScale) {
    for (int i = 0; i < 4; ++i)
        mixer.playOneShot(mixer.addSource(), constant("loud", 10, 0.9f));
    // Four voices of 0.9 add up to 3.6 before the clamp.
    const auto left = render(2);
    EXPECT_EQ(left[0], 1.0f);
}

TEST_F(MixerTest, RemovedAndExhaustedSourceIds) {
    LogCapture log;
    Mixer small(Mixer::Limits{2, 2});
    const MixerSourceId a = small.addSource();
    const MixerSourceId b = small.addSource();
    // With both slots taken, the id returned tests as false and one error is logged.
    EXPECT_FALSE(small.addSource());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    small.setClip(a, constant("x", 10, 0.5f));
    small.play(a);
    small.removeSource(a);
    // The index is the same as the removed source's, yet the old id is no longer valid, so an
    // index alone does not identify a source.
    const MixerSourceId c = small.addSource(); // reuses a's slot
    EXPECT_EQ(c.index, a.index);
    EXPECT_FALSE(small.isValid(a));
    EXPECT_TRUE(small.isValid(b) && small.isValid(c));
    small.play(a); // stale id: ignored
    EXPECT_FALSE(small.isPlaying(c));
    EXPECT_EQ(small.sourceCount(), 2);
}

TEST_F(MixerTest, RenderOnAnotherThreadWhileTheGameChangesSources) {
    // Run under -DGW_SANITIZE=thread to check the locking; here it must simply not fail.
    const auto clip = ramp("t", 2000);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> buffer(2 * 256);
        while (!done)
            mixer.render(buffer.data(), 256);
    });
    // Each pass removes the source while its voices may still be sounding on the other thread, and
    // every third one is paused first, so removal meets both states. Keep ASSERT macros out of
    // this stretch: an early return would destroy a thread that has not been joined, which ends
    // the program.
    for (int i = 0; i < 300; ++i) {
        const MixerSourceId id = source(clip);
        mixer.play(id);
        mixer.playOneShot(id, clip);
        mixer.setPosition(id, {static_cast<float>(i % 7), 0, 1});
        if (i % 3 == 0) mixer.pause(id);
        mixer.removeSource(id);
    }
    done = true;
    // The thread uses the mixer and `done` by reference, so it has to finish before the test
    // returns.
    device.join();
    EXPECT_EQ(mixer.sourceCount(), 0);
}

TEST(AudioClipTest, BadDataIsRefusedWithAnError) {
    LogCapture log;
    // Refused in turn: no samples, a channel count of three, and three samples that do not fill
    // whole stereo frames.
    EXPECT_FALSE(AudioClip::create("none", 1, {}));
    EXPECT_FALSE(AudioClip::create("three", 3, {0, 0, 0}));
    EXPECT_FALSE(AudioClip::create("half frame", 2, {0, 0, 0}));
    EXPECT_EQ(log.count(LogLevel::Error), 3);
    // Samples that are not finite become 0 and the clip is still made, with a single warning for
    // both of them.
    const auto clip = AudioClip::create("nan", 2, {0.5f, NAN, INFINITY, 0.25f});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_EQ(clip->sample(0, 1), 0.0f);
    EXPECT_EQ(clip->sample(1, 0), 0.0f);
    EXPECT_EQ(clip->sample(1, 1), 0.25f);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // 24000 frames last half a second, which is a rate of 48000 a second.
    EXPECT_FLOAT_EQ(AudioClip::create("s", 1, std::vector<float>(24000))->length(), 0.5f);
}

TEST(AudioCaptureTest, KeepsTheNewestFramesByAbsoluteNumber) {
    // The ring holds four frames, while the two writes below bring six, numbered 0 to 5, so 2 to 5
    // remain.
    AudioCapture capture(4);
    const float a[] = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
    capture.write(a, 3);
    const float b[] = {0.4f, -0.4f, 0.9f, -0.5f, 0.6f, -0.6f};
    capture.write(b, 3);
    EXPECT_EQ(capture.totalFrames(), 6u);
    EXPECT_EQ(capture.firstHeldFrame(), 2u);
    float got[8];
    // Asking from frame 0 starts at the oldest frame held: got[0] is the left sample of frame 2
    // and got[7] the right sample of frame 5.
    ASSERT_EQ(capture.read(0, got, 4), 4); // frames 0 and 1 fell out
    EXPECT_FLOAT_EQ(got[0], 0.3f);
    EXPECT_FLOAT_EQ(got[7], -0.6f);
    EXPECT_FLOAT_EQ(capture.peakSince(0), 0.9f);
    // The 0.9 is in frame 4, so counting from frame 5 leaves 0.6. Frame 6 has not been written
    // yet, and its peak is 0.
    EXPECT_FLOAT_EQ(capture.peakSince(5), 0.6f);
    EXPECT_EQ(capture.peakSince(6), 0.0f);

    // A write longer than the ring keeps only its tail.
    const float c[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    capture.write(c, 6);
    // These are frames 6 to 11 with the values 1 to 6; the last four stay, so the oldest one held
    // is frame 8 with the value 3.
    ASSERT_EQ(capture.read(capture.firstHeldFrame(), got, 4), 4);
    EXPECT_EQ(got[0], 3.0f);
    EXPECT_EQ(capture.totalFrames(), 12u);
}

} // namespace
} // namespace gw
