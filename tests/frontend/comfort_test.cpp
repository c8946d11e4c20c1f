// Our comfort settings: defaults and ranges through the store, the menu's comfort panel driven by the
// console's presses, the mixer, UI and minimap taking the values, and captions for the sounds that
// carry meaning.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "common/ComfortSettings.h"
#include "common/ProgressKeys.h"
#include "frontend_fixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/Trace.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/ui/Captions.h"

namespace gw::test {
namespace {

// Covers the store side alone: a missing key reads as its default, a value outside the range reads
// as the nearest limit, and what was written is still there for a second store on the same folder.
TEST(ComfortStore, DefaultsOnAFreshStoreAndValuesReadBackAfterAReopen) {
    const std::string folder = freshTempDir("comfort_store");
    {
        // The inner block ends this store's life before the folder is opened again, so the values
        // checked at the end can't come from the same object.
        SettingsStore store(folder);
        const ComfortValues fresh = readComfort(store);
        for (const ComfortKey& k : kComfortKeys) {
            EXPECT_EQ(fresh[k.setting], k.defaultValue) << k.key;
            EXPECT_FALSE(store.has(k.key)) << "reading writes nothing";
        }
        EXPECT_EQ(fresh[ComfortSetting::FieldOfView], 65);
        EXPECT_TRUE(fresh.on(ComfortSetting::VoiceCaptions));
        EXPECT_FALSE(fresh.on(ComfortSetting::SoundCaptions));

        struct Case {
            ComfortSetting setting;
            int written, read;
        };
        // Written and read values differ where the number is out of range: 200 reads as 110, 10 as
        // 60 and -5 as 0. The order matters, because the last FieldOfView row leaves the 60 that
        // the reopened store must give back.
        const Case cases[] = {
            {ComfortSetting::FieldOfView, 90, 90},
            {ComfortSetting::FieldOfView, 200, 110},
            {ComfortSetting::FieldOfView, 10, 60},
            {ComfortSetting::MusicVolume, -5, 0},
            {ComfortSetting::TouchSensitivity, 250, 250},
            {ComfortSetting::MarkerPalette, 2, 2},
            {ComfortSetting::InvertY, 1, 1},
        };
        for (const Case& c : cases) {
            writeComfort(store, c.setting, c.written);
            EXPECT_EQ(readComfort(store)[c.setting], c.read) << comfortKey(c.setting).key << " " << c.written;
        }
        EXPECT_FALSE(store.has(kLevelNo)) << "the game's own keys are left alone";
    }
    SettingsStore reopened(folder);
    const ComfortValues back = readComfort(reopened);
    EXPECT_EQ(back[ComfortSetting::FieldOfView], 60);
    EXPECT_EQ(back[ComfortSetting::TouchSensitivity], 250);
    EXPECT_EQ(back[ComfortSetting::MarkerPalette], 2);

    // A value put in by hand outside its range reads as the limit, with an error line.
    LogCapture log;
    // setInt goes round writeComfort, so the 7 is still in the store when readComfort meets it,
    // and the error line can quote it. The capture has to exist before that read.
    reopened.setInt(comfortKey(ComfortSetting::TextSize).key, 7);
    EXPECT_EQ(readComfort(reopened)[ComfortSetting::TextSize], 2);
    EXPECT_TRUE(log.contains("comfort_text_size = 7 is outside 0..2")) << log.dump();
}

class ComfortPanelTest : public FrontendFixture {
  protected:
    // The label beside a row is a separate object named after the row, so "FieldOfView" is read
    // from "FieldOfViewValue".
    std::string value(std::string_view row) { return component<Text>(std::string(row) + "Value").text(); }
};

// Follows one value through every stage: the button writes the store, the label shows it, and a
// frame later the mixer, UI and minimap have it.
TEST_F(ComfortPanelTest, TheMenuButtonOpensRowsThatWriteTheStoreAndTakeEffect) {
    open(1);
    EXPECT_FALSE(object("ComfortPanel").activeSelf());
    ASSERT_TRUE(press("ComfortOpen"));
    EXPECT_TRUE(object("ComfortPanel").activeInHierarchy());
    EXPECT_EQ(value("FieldOfView"), "65 deg");
    EXPECT_EQ(value("VoiceCaptions"), "On");
    EXPECT_EQ(value("MarkerPalette"), "Default");

    struct Case {
        const char* row;
        const char* direction;
        ComfortSetting setting;
        int stored;
        const char* shown;
    };
    // The rows share one store and run in order, so each expected value builds on the presses
    // before it. FieldOfView goes from 65 to 70, and EffectsVolume goes 100, 90, 100 and then
    // stays at 100.
    const Case cases[] = {
        {"FieldOfView", "Up", ComfortSetting::FieldOfView, 70, "70 deg"},
        {"InvertY", "Down", ComfortSetting::InvertY, 1, "On"}, // on/off rows flip either way
        {"InvertY", "Up", ComfortSetting::InvertY, 0, "Off"},
        {"EffectsVolume", "Down", ComfortSetting::EffectsVolume, 90, "90%"},
        {"EffectsVolume", "Up", ComfortSetting::EffectsVolume, 100, "100%"},
        {"EffectsVolume", "Up", ComfortSetting::EffectsVolume, 100, "100%"}, // held at the top
        {"VoicesVolume", "Down", ComfortSetting::VoicesVolume, 90, "90%"},
        {"TextSize", "Up", ComfortSetting::TextSize, 2, "Large"},
        {"HighContrast", "Up", ComfortSetting::HighContrast, 1, "On"},
        {"MarkerPalette", "Up", ComfortSetting::MarkerPalette, 1, "Red-green safe"},
        {"MouseSensitivity", "Down", ComfortSetting::MouseSensitivity, 90, "90%"},
    };
    for (const Case& c : cases) {
        // Button objects are named row plus direction, such as "FieldOfViewUp". click looks them
        // up by that object name, while press further down goes by the handler's name.
        const std::string button = std::string(c.row) + c.direction;
        SCOPED_TRACE(button);
        ASSERT_TRUE(click(button));
        // The fallback of -1 tells a missing key from a stored 0, which matters for the row that
        // switches InvertY off again.
        EXPECT_EQ(store().getInt(comfortKey(c.setting).key, -1), c.stored);
        EXPECT_EQ(value(c.row), c.shown);
    }
    // The loop left the field of view at 70, so one more step of 5 gives 75.
    ASSERT_TRUE(press("FieldOfViewUp")) << "the handler names drive the rows too";
    EXPECT_EQ(value("FieldOfView"), "75 deg");

    // The systems are checked after a frame has run. Effects is back at 100% and reads 1, Voices
    // at 90% reads 0.9, and Music, which no row touched, stays at 1.
    stepFrames(1);
    Mixer& mixer = engine.system<AudioSystem>().mixer();
    EXPECT_FLOAT_EQ(mixer.groupVolume(AudioGroup::Effects), 1);
    EXPECT_FLOAT_EQ(mixer.groupVolume(AudioGroup::Voices), 0.9f);
    EXPECT_FLOAT_EQ(mixer.groupVolume(AudioGroup::Music), 1);
    const UiSystem& ui = engine.system<UiSystem>();
    EXPECT_FLOAT_EQ(ui.textScale(), 1.3f);
    EXPECT_TRUE(ui.highContrast());
    EXPECT_EQ(engine.system<MinimapSystem>().palette(), MinimapPalette::RedGreenSafe);

    ASSERT_TRUE(press("ComfortClose"));
    EXPECT_FALSE(object("ComfortPanel").activeSelf());
    EXPECT_TRUE(object("MainMenuPanel").activeInHierarchy());
}

// The value goes straight into the store with no panel involved, so the frame alone has to carry
// 40 over to the mixer as 0.4.
TEST_F(ComfortPanelTest, TheConsoleSetTakesEffectNextFrame) {
    open(1);
    store().setInt(comfortKey(ComfortSetting::MusicVolume).key, 40); // as `set comfort_music_volume 40`
    stepFrames(1);
    EXPECT_FLOAT_EQ(engine.system<AudioSystem>().mixer().groupVolume(AudioGroup::Music), 0.4f);
}

// A listener at the origin facing +Z, and sounds played around it.
class ComfortCaptions : public EngineFixture {
  protected:
    // The quitting flag is static and can still be set from an earlier test in the same process.
    // ComfortSystem is fetched here because the tests count on it to pass stored settings on, and
    // one frame runs before any sound is played.
    ComfortCaptions() {
        SoundManager::applicationIsQuitting = false;
        create("Ears").addComponent<AudioListener>();
        engine.system<ComfortSystem>();
        stepFrames(1);
    }
    // The destructor runs even when an ASSERT leaves the test body early, so a trace callback set
    // by one test does not carry over into the next.
    ~ComfortCaptions() override { Trace::stop(); }
    // Plays `clip` from a new source at `where` (spatial unless flat) and returns the captions.
    std::span<const CaptionLine> play(const AudioClipPtr& clip, Vec3 where, std::string name = "Source",
                                      bool flat = false) {
        // Each call makes a new object with its own source. The object's name matters, since a
        // voice line heard from a place is captioned with it. The returned span does not own the
        // lines, so read it before the captions change again.
        Object& o = create(std::move(name));
        o.transform().setPosition(where);
        AudioSource& source = o.addComponent<AudioSource>();
        // With a blend of 0 the sound has no place in the world, and a voice line is then
        // captioned by role instead of by the object's name.
        source.setSpatialBlend(flat ? 0.0f : 1.0f);
        source.playOneShot(clip);
        return captions().lines();
    }
    CaptionSystem& captions() { return engine.system<CaptionSystem>(); }
    // The frame is part of setting a value: a sound played before it could still be judged by the
    // old setting.
    void set(ComfortSetting s, int v) {
        writeComfort(settings(), s, v);
        stepFrames(1);
    }
};

TEST_F(ComfortCaptions, SoundsAreCaptionedWithTheirDirectionWithinTheirReachWhenChosen) {
    EXPECT_TRUE(play(synth::footstep(0), {0, 0, -3}).empty()) << "sound captions are off by default";
    set(ComfortSetting::SoundCaptions, 1);
    struct Case {
        AudioClipPtr clip;
        Vec3 where;
        const char* speaker; ///< null: no caption
        const char* text;
    };
    // With the listener facing +Z, negative z is behind and positive x is to the right. Reach
    // depends on the sound: footsteps are captioned at 3 units but not at about 10, a gunshot at
    // 20 but not at 60, and the alarm still at 150. At (-20, 0, 1) the sideways part outweighs the
    // 1 ahead, so the shot counts as "Left".
    const Case cases[] = {
        {synth::footstep(1), {0, 0, -3}, "Behind", "Footsteps close by"},
        {synth::footstep(2), {0, 0, 3}, nullptr, ""},   // ahead: the player sees who walks there
        {synth::footstep(3), {1, 0, -10}, nullptr, ""}, // behind, but too far
        {synth::gunShot(), {-20, 0, 1}, "Left", "Gunshot"},
        {synth::silencedGunShot(), {0, 0, 30}, "Ahead", "Muffled gunshot"},
        {synth::gunShot(), {60, 0, 0}, nullptr, ""},
        {synth::alarm(), {150, 0, 0}, "Right", "Alarm sounding"},
        {synth::buttonClick(), {0, 0, -1}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name());
        // Drops the captions of earlier rows, which would otherwise still be listed and break the
        // exact count of one.
        captions().clear();
        const auto lines = play(c.clip, c.where);
        // A row without a speaker ends here, because reading lines[0] from an empty span is
        // undefined.
        if (!c.speaker) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].speaker, c.speaker);
        EXPECT_EQ(lines[0].text, c.text);
    }
}

TEST_F(ComfortCaptions, VoiceLinesNameTheSpeakerLastAFewSecondsAndAreTraced) {
    std::vector<std::string> trace;
    // Set before the first sound so that no caption is missed. The filter passes over other trace
    // lines, and the view is copied into a string because it does not own its text.
    Trace::startCallback([&](std::string_view line) {
        if (line.find("caption shown") != std::string_view::npos) trace.emplace_back(line);
    });
    auto lines = play(synth::voiceLine(synth::VoiceLine::HelpMe), {2, 0, 2}, "Old Baker");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].speaker, "Old Baker");
    EXPECT_EQ(lines[0].text, "Help me! Help!");
    // A reply with no place in the world is the companion's, by role; the same line again adds nothing.
    play(synth::voiceLine(synth::VoiceLine::YesSir), {}, "Radio", true);
    // Three plays leave two caption lines and two trace entries, so the repeat is neither shown
    // nor traced.
    play(synth::voiceLine(synth::VoiceLine::YesSir), {}, "Radio", true);
    std::string shown;
    captions().format(shown);
    EXPECT_EQ(shown, "Old Baker: Help me! Help!\nCompanion: Yes, sir!");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_NE(trace[0].find("\"speaker\":\"Old Baker\",\"text\":\"Help me! Help!\""), std::string::npos)
        << trace[0];

    // No frame has run since the first of these sounds, so both captions are equally old and one
    // step just past the default duration removes them both.
    stepSeconds(CaptionSystem::kDefaultSeconds + 0.1f);
    EXPECT_TRUE(captions().lines().empty());

    set(ComfortSetting::VoiceCaptions, 0);
    // The list was already empty, so an empty result here means that the new line was turned away.
    EXPECT_TRUE(play(synth::voiceLine(synth::VoiceLine::AlertHalt), {2, 0, 2}).empty());
}

// Markers: a shape per kind, and the palettes recolour people and objectives but not custom marks.
TEST_F(ComfortCaptions, EveryMarkerKindHasItsOwnShapeAndAPaletteChangeRecolours) {
    // A set keeps equal shapes once, so six kinds give six entries only if no two kinds share a
    // shape.
    std::set<MinimapShape> shapes;
    for (MinimapItemKind kind :
         {MinimapItemKind::Player, MinimapItemKind::Enemy, MinimapItemKind::Companion,
          MinimapItemKind::Civilian, MinimapItemKind::Objective, MinimapItemKind::Custom})
        shapes.insert(MinimapItem(kind).shape());
    EXPECT_EQ(shapes.size(), 6u);

    const MinimapItem& enemy = create("Enemy").addComponent<MinimapItem>(MinimapItemKind::Enemy);
    const MinimapItem& friendly = create("Friend").addComponent<MinimapItem>(MinimapItemKind::Companion);
    MinimapItem& car = create("Car").addComponent<MinimapItem>(MinimapItemKind::Custom);
    const MinimapSystem& map = engine.system<MinimapSystem>();
    // Compares the four channels exactly, alpha included; a difference in one of them is enough to
    // count as another colour.
    auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    EXPECT_TRUE(same(map.colorOf(enemy), enemy.iconColor()));

    // Starts with the default colour and grows by one on each pass, so palette 2 is compared with
    // both the default and palette 1, and all three enemy colours must differ.
    std::vector<Color> enemyColours{map.colorOf(enemy)};
    for (int palette : {1, 2}) {
        set(ComfortSetting::MarkerPalette, palette);
        ASSERT_EQ(map.palette(), static_cast<MinimapPalette>(palette));
        for (const Color& before : enemyColours)
            EXPECT_FALSE(same(map.colorOf(enemy), before)) << palette;
        enemyColours.push_back(map.colorOf(enemy));
        // Changing from the old colour is not enough: under each palette an enemy must still look
        // different from a companion, while the car keeps its own icon colour.
        EXPECT_FALSE(same(map.colorOf(enemy), map.colorOf(friendly)));
        EXPECT_TRUE(same(map.colorOf(car), car.iconColor()));
    }
}

} // namespace
} // namespace gw::test
