/*
 * Plays clips of constant level through sources on engine objects and measures what the mixer puts
 * out. Stepping a frame normally renders sound into a capture, and a helper marks the capture,
 * steps and reads the peak since the mark. Because the clips are flat, the expected numbers are
 * plain sums and products of clip level, volume and distance gain. With device output the capture
 * stays empty, so that test calls the mixer's render itself.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "support/EngineFixture.h"

#include <cmath>

namespace gw {
namespace {

// A flat clip: every sample has the same level, so the peak doesn't depend on where playback
// stands.
AudioClipPtr tone(const char* name, int frames, float level) {
    return AudioClip::create(name, 1, std::vector<float>(static_cast<size_t>(frames), level));
}

class AudioSourceTest : public test::EngineFixture {
  protected:
    AudioSystem& audio = engine.system<AudioSystem>();
    AudioClipPtr hum = tone("hum", kAudioSampleRate, 0.5f); // one second
    AudioClipPtr click = tone("click", 100, 0.25f);

    // Peak of what the next frame lets a player hear.
    float heardNextFrame() {
        // The mark limits the peak to sound rendered by this step. Each call also moves playback
        // on by one frame, so repeated calls hear successive parts of the clip.
        const uint64_t mark = audio.capture().totalFrames();
        stepFrames(1);
        return audio.capture().peakSince(mark);
    }
    // Left and right of the newest captured frame.
    std::pair<float, float> newestFrame() const {
        float f[2] = {0, 0};
        // Needs at least one captured frame, since it reads at the total minus one.
        audio.capture().read(audio.capture().totalFrames() - 1, f, 1);
        return {f[0], f[1]};
    }
    AudioSource& source(const char* name, AudioClipPtr clip) {
        auto& s = create(name).addComponent<AudioSource>();
        s.setClip(std::move(clip));
        return s;
    }
};

TEST_F(AudioSourceTest, PlayIsHeardAndADisabledSourceIsSilent) {
    AudioSource& s = source("speaker", hum);
    // Looping rules out the clip's end as the cause of the silences below.
    s.setLoop(true);
    EXPECT_EQ(heardNextFrame(), 0.0f);
    s.play();
    EXPECT_FLOAT_EQ(heardNextFrame(), 0.5f);

    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(heardNextFrame(), 0.0f);
    s.play();
    s.playOneShot(click);
    EXPECT_EQ(heardNextFrame(), 0.0f) << "a disabled source ignores play requests";

    s.setEnabled(true);
    EXPECT_EQ(heardNextFrame(), 0.0f) << "without play-on-enable nothing restarts";
    s.setPlayOnEnable(true);
    s.object().setActive(false);
    EXPECT_EQ(heardNextFrame(), 0.0f) << "an inactive object is silent";
    s.object().setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.time(), 0.001f) << "play-on-enable starts from the beginning";
    EXPECT_FLOAT_EQ(heardNextFrame(), 0.5f);
}

TEST_F(AudioSourceTest, SettingsMadeBeforeWakingReachTheMixer) {
    Object& o = create("channel");
    // Inactive before the component is added, so the source isn't awake while it is set up. The
    // play request is lost, and play-on-enable starts the clip later at level 0.5 times volume
    // 0.5, which is 0.25.
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    s.setClip(hum);
    s.setVolume(1.5f);
    EXPECT_FLOAT_EQ(s.volume(), 1.0f);
    s.setVolume(0.5f);
    s.setPlayOnEnable(true);
    s.play(); // not awake yet: ignored
    EXPECT_EQ(heardNextFrame(), 0.0f);
    o.setActive(true);
    EXPECT_FLOAT_EQ(heardNextFrame(), 0.25f);
    EXPECT_FLOAT_EQ(audio.mixer().settings(s.mixerId()).volume, 0.5f);
}

TEST_F(AudioSourceTest, OneShotOverlapsAndKeepsTheCurrentClip) {
    AudioSource& s = source("fg", hum);
    s.play();
    stepFrames(1);
    s.playOneShot(click);
    // The hum's 0.5 plus the click's 0.25; the click's 100 samples end within this frame.
    EXPECT_FLOAT_EQ(heardNextFrame(), 0.75f);
    EXPECT_EQ(s.clip(), hum);
    EXPECT_FLOAT_EQ(heardNextFrame(), 0.5f) << "the click is over, the clip goes on";
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, SoundRunsOnRealTimeWhileTheGameIsPaused) {
    AudioSource& s = source("music", hum);
    s.play();
    engine.setTimeScale(0);
    const uint64_t before = audio.capture().totalFrames();
    stepFrames(30); // half a second of real time
    EXPECT_EQ(audio.capture().totalFrames() - before, static_cast<uint64_t>(kAudioSampleRate / 2));
    EXPECT_NEAR(s.time(), 0.5f, 1e-3);
    s.pause();
    stepFrames(6);
    EXPECT_NEAR(s.time(), 0.5f, 1e-3) << "pause keeps the position";
    EXPECT_EQ(heardNextFrame(), 0.0f);
    s.unPause();
    EXPECT_FLOAT_EQ(heardNextFrame(), 0.5f);
}

TEST_F(AudioSourceTest, PositionFollowsTheObjectAndTheListenersPose) {
    Object& ears = create("camera");
    ears.addComponent<AudioListener>();
    AudioSource& s = source("npc", hum);
    s.setLoop(true);
    s.setSpatialBlend(1);
    s.setRollOff(AudioRollOff::Linear);
    s.setMaxDistance(10);
    s.transform().setPosition({0, 0, 20});
    s.play();
    EXPECT_EQ(heardNextFrame(), 0.0f) << "beyond the maximum distance";
    s.transform().setPosition({4, 0, 0}); // right of the listener
    heardNextFrame();
    auto [left, right] = newestFrame();
    EXPECT_EQ(left, 0.0f);
    // At distance 4 the linear roll-off has covered 3 of the 9 units between full level at 1 and
    // silence at 10, leaving two thirds of 0.5, about 0.333.
    EXPECT_NEAR(right, 0.5f * (1 - 3.0f / 9), 1e-5);

    ears.transform().setEulerAngles({0, 180, 0}); // turned around: now on the left
    heardNextFrame();
    std::tie(left, right) = newestFrame();
    EXPECT_NEAR(left, 0.5f * (1 - 3.0f / 9), 1e-5);
    EXPECT_NEAR(right, 0.0f, 1e-5);
}

TEST_F(AudioSourceTest, DestroyingASourceSilencesItAndFreesItsSlot) {
    AudioSource& s = source("doomed", hum);
    s.play();
    EXPECT_GT(heardNextFrame(), 0.0f);
    EXPECT_EQ(audio.mixer().sourceCount(), 1);
    engine.destroy(s.object());
    // The slot count is read after a frame has passed, and s is not used again once its object is
    // destroyed.
    stepFrames(1);
    EXPECT_EQ(audio.mixer().sourceCount(), 0);
    EXPECT_EQ(heardNextFrame(), 0.0f);
}

TEST_F(AudioSourceTest, DeviceOutputLeavesRenderingToTheDevice) {
    audio.setOutput(AudioOutput::Device);
    AudioSource& s = source("menu", hum);
    s.play();
    stepFrames(3);
    EXPECT_EQ(audio.capture().totalFrames(), 0u);
    // Room for 64 stereo frames with left and right interleaved, so the first value is a left
    // sample.
    std::vector<float> buffer(2 * 64);
    audio.mixer().render(buffer.data(), 64);
    EXPECT_FLOAT_EQ(buffer[0], 0.5f);
}

TEST_F(AudioSourceTest, ASecondListenerIsReportedAndTheFirstIsUsed) {
    Object& first = create("first");
    first.addComponent<AudioListener>();
    create("second").addComponent<AudioListener>();
    // No frame is stepped before this check, so the report has to come as the second listener is
    // added.
    EXPECT_TRUE(log.contains("2 audio listeners are enabled; sound is heard at 'first'"));
    EXPECT_EQ(&audio.listener()->object(), &first);
    first.setActive(false);
    EXPECT_EQ(audio.listener()->name(), "second");
}

} // namespace
} // namespace gw
