// A person's first minutes in the window, driven by real SDL mouse and key events pushed into the
// window's event queue (no console presses): consent, the menus to level 1, Skip with the mouse, a walk
// with W, Escape to pause and the mouse to resume. Clicks on buttons never fire the weapon.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "GameApp.h"
#include "level/GamePlayUI.h"
#include "platform/core/Object.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

class WindowPlay : public ::testing::Test {
  protected:
    WindowPlay() {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Console commands that only push SDL events, as a mouse and a keyboard would make them.
    void addInputCommands(GameApp& app) {
        Console& c = app.console();
        c.add("mouseclick", "mouseclick OBJECT   (a left click at the centre of the button on OBJECT)",
              [&app](const Console::Args& a, std::string&, std::string& error) {
                  const Object* o = a.size() == 1 ? app.engine().find(a[0]) : nullptr;
                  const Button* b = o ? o->getComponent<Button>() : nullptr;
                  if (!b || !b->isShown()) return error = "no shown button there", false;
                  const PixelRect r =
                      app.engine().system<UiSystem>().toScreen(*b->rootCanvas(), b->canvasRect());
                  click(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
                  return true;
              });
        c.add("mouseat", "mouseat X Y   (a left click at window point X, Y)",
              [](const Console::Args& a, std::string&, std::string&) {
                  click(std::stoi(a.at(0)), std::stoi(a.at(1)));
                  return true;
              });
        for (const char* kind : {"keydown", "keyup"})
            c.add(kind, "keydown|keyup NAME",
                  [down = kind[3] == 'd'](const Console::Args& a, std::string&, std::string& error) {
                      const SDL_Keycode code = SDL_GetKeyFromName(a.at(0).c_str());
                      if (code == SDLK_UNKNOWN) return error = "no such key", false;
                      SDL_Event e{};
                      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                      e.key.keysym.sym = code;
                      e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
                      SDL_PushEvent(&e);
                      return true;
                  });
    }
    // "observe LABEL": what the player would see at that moment.
    struct Moment {
        std::string scene;
        bool objective = false, paused = false, fail = false;
        float timeScale = 0;
        Vec3 position;
        int rounds = -1;
        bool mouseFree = false;
    };
    void addObserver(GameApp& app) {
        app.console().add(
            "observe", "observe LABEL", [this, &app](const Console::Args& a, std::string&, std::string&) {
                Engine& engine = app.engine();
                Moment m;
                m.scene = engine.activeScene().name();
                m.timeScale = engine.time().timeScale;
                m.mouseFree = engine.system<UiSystem>().pointerWanted();
                if (GamePlayUI* hud = GamePlayUI::_instance.get()) {
                    m.objective = hud->objectivPanel->activeSelf();
                    m.paused = hud->pausePanel->activeSelf();
                    m.fail = hud->failPanel->activeSelf();
                }
                if (const PlayerInput* input = engine.findObjectOfType<PlayerInput>()) {
                    m.position = input->transform().position();
                    const ShooterPlayer& player = *input->object().getComponent<ShooterPlayer>();
                    m.rounds = player.inventory()->current().bulletsLeft;
                }
                moments[a.at(0)] = m;
                return true;
            });
    }
    std::map<std::string, Moment> moments;

    static void click(int x, int y) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = x;
        move.motion.y = y;
        SDL_PushEvent(&move);
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }
};

TEST_F(WindowPlay, FromConsentToLevelOneAndThroughAPauseByMouseAndKeys) {
    const std::string dir = test::freshTempDir("window_play");
    const std::string script = dir + "/run.txt";
    {
        // The steps below wait for what they need (a slow machine loads the city slowly); a tick every
        // tenth of a second runs the next one that is ready.
        std::ofstream out(script);
        for (int i = 1; i <= 600; ++i)
            out << i * 0.1 << " tick\n";
    }
    LaunchOptions options;
    options.dataDir = dir + "/data";
    options.seed = 5;
    options.execFile = script;
    options.seconds = 90;                     // a stuck run ends anyway
    options.traceFile = dir + "/trace.jsonl"; // read when a check fails
    GameApp app(options);
    addInputCommands(app);
    const auto shown = [&app](const char* name) {
        const Object* o = app.engine().find(name);
        const Button* b = o ? o->getComponent<Button>() : nullptr;
        return b && b->canPress();
    };
    const auto run = [&app](const std::string& line) { return app.console().execute(line); };
    const auto realTime = [&app] { return app.engine().time().realtimeSinceStartup; };
    double markedAt = 0;
    // Each step: what it waits for, then the console line that pushes its events.
    const std::vector<std::pair<std::function<bool()>, std::string>> steps = {
        {[&] { return shown("ContinueButton"); }, "mouseclick ContinueButton"},
        {[&] { return shown("PlayButton"); }, "mouseclick PlayButton"},
        // The first key shows the focus on the panel's first button (>), the second moves to Select.
        {[&] { return shown("SelectButton"); }, "keydown down"},
        {{}, "keyup down"},
        {{}, "keydown down"},
        {{}, "keyup down"},
        {{}, "keydown return"},
        {{}, "keyup return"},
        {[&] { return shown("1"); }, "mouseat 5 5"}, // a click on no button: nothing happens
        {{}, "mouseclick 1"},
        {{}, "mouseclick NextButton"},
        // The interstitial that Next may bring is closed with its X, as a person would.
        {[&] { return shown("adClose") || shown("skipButton"); }, "closead"},
        // The objective types out; then Skip by mouse.
        {[&] { return shown("skipButton") && !shown("adClose"); }, "observe briefing"},
        {{}, "mouseclick skipButton"},
        {{}, "observe start"},
        {{}, "keydown w"},
        {{}, "mark"},
        {[&] { return realTime() >= markedAt + 1.5; }, "keyup w"}, // a walk of a second and a half
        {{}, "observe walked"},
        {{}, "keydown escape"},
        {{}, "keyup escape"},
        {{}, "observe paused"},
        {[&] { return shown("resumeButton"); }, "mouseclick resumeButton"},
        {{}, "observe resumed"},
        {{}, "quit"},
    };
    app.console().add("closead", "closead", [&](const Console::Args&, std::string&, std::string&) {
        return !shown("adClose") || run("mouseclick adClose");
    });
    std::size_t next = 0;
    std::uint64_t lastStepFrame = 0;
    app.console().add("mark", "mark", [&](const Console::Args&, std::string&, std::string&) {
        markedAt = realTime();
        return true;
    });
    app.console().add("tick", "tick", [&](const Console::Args&, std::string&, std::string&) {
        if (next >= steps.size()) return true;
        const auto& [ready, line] = steps[next];
        // Four frames between steps, so the window sees each event on frames of its own.
        const std::uint64_t frame = app.engine().time().frameCount;
        if (frame < lastStepFrame + 4 || (ready && !ready())) return true;
        lastStepFrame = frame;
        ++next;
        return line.empty() || run(line);
    });
    addObserver(app);
    test::LogCapture log;
    ASSERT_EQ(app.run(), 0) << log.dump();
    const auto trace = [&] {
        std::ifstream in(options.traceFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(moments.size(), 5u) << "stuck at step " << next << "\n" << trace();

    const Moment& briefing = moments["briefing"];
    EXPECT_EQ(briefing.scene, "Gameplay")
        << "consent, Play, Enter on Select, level 1 and Next by mouse and keys";
    EXPECT_TRUE(briefing.objective);
    EXPECT_TRUE(briefing.mouseFree) << "the objective's Skip frees the cursor";
    const Moment& start = moments["start"];
    EXPECT_FALSE(start.objective) << "Skip took the mouse click";
    EXPECT_FALSE(start.mouseFree) << "play takes the mouse back for the view";
    const Moment& walked = moments["walked"];
    const Vec3 step = walked.position - start.position;
    EXPECT_GT(std::sqrt(step.x * step.x + step.z * step.z), 0.5f) << "W walked the player";
    const Moment& paused = moments["paused"];
    EXPECT_TRUE(paused.paused) << "Escape paused";
    EXPECT_EQ(paused.timeScale, 0.0f) << trace();
    EXPECT_TRUE(paused.mouseFree);
    const Moment& resumed = moments["resumed"];
    EXPECT_FALSE(resumed.paused) << "Resume took the mouse click";
    EXPECT_EQ(resumed.timeScale, 1.0f);
    EXPECT_EQ(resumed.rounds, start.rounds) << "no click fired a shot";
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
}

} // namespace
} // namespace gw::app
