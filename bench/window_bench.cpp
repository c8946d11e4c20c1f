// Frame time of the window build at 1280 x 720 on whatever OpenGL there is (llvmpipe offscreen in CI):
// the game's own start-up (GameApp's engine, systems and console) walked by console commands from the
// consent screen through the menu into the gameplay city's first level, 600 frames timed at each stop,
// each frame from its events to the end of its drawing (glFinish) and its swap. Medians are the figures.
// The gameplay view is timed at each quality preset (Low, Medium, High, each at its own 3D scale).
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bench/window_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameApp.h"
#include "platform/backend/sdl_gl/GameWindow.h"
#include "platform/backend/sdl_gl/GlRenderer.h"
#include "platform/render/QualityChoice.h"

namespace {

constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60.0f;

struct Timing {
    float median = 0, p95 = 0;
};

Timing timeFrames(gw::gl::GameWindow& window) {
    std::vector<float> ms;
    ms.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        window.frame(kDt);
        const std::vector<float>& ring = window.frameTimes();
        ms.push_back(ring[(window.framesTimed() - 1) % ring.size()]);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100]};
}

// Frames until `done` holds (or a minute of game frames passes), so slow loads do not skew the timeline.
void frameUntil(gw::gl::GameWindow& window, const std::function<bool()>& done) {
    for (int i = 0; i < 3600 && !done(); ++i)
        window.frame(kDt);
}

void frames(gw::gl::GameWindow& window, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i)
        window.frame(kDt);
}

void BM_WindowFrames(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "gatewatch-window-bench";
    std::filesystem::remove_all(data);
    gw::app::LaunchOptions options;
    options.dataDir = data.string();
    options.seed = 1;
    gw::app::GameApp app(options);
    gw::Engine& engine = app.engine();
    gw::Console& console = app.console();
    engine.loadSceneNow(0);
    gw::gl::GameWindow window(engine);
    gw::gl::WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    settings.frameCap = 0;
    settings.finishFrames = true;
    if (!window.open(settings)) {
        state.SkipWithError("no window");
        return;
    }
    window.attachConsole(console);
    auto scene = [&](const char* name) {
        return [&engine, name] { return engine.activeScene().name() == name; };
    };
    // Level 1 (the usual stop) or level 4, whose six bank guards stand in view of the spawn point: the
    // costliest crowd of characters on screen.
    const int level = static_cast<int>(state.range(0));
    if (level > 1) console.execute("set totallevels 10");
    for (auto _ : state) {
        frames(window, 0.5);
        const Timing start = timeFrames(window);
        console.execute("button OnClickContinueButton");
        frameUntil(window, scene("MainMenu"));
        frames(window, 1);
        const Timing menu = timeFrames(window);
        console.execute("button play");
        frames(window, 0.5);
        console.execute("button goToLevelMenu");
        frames(window, 0.5);
        console.execute("click " + std::to_string(level));
        frames(window, 0.5);
        console.execute("button Next");
        frameUntil(window, scene("Gameplay"));
        frames(window, 3);
        console.execute("button skipObjective");
        frames(window, 2);
        if (level == 4) {
            console.execute("god on");
            console.execute("look 90 0");
            frames(window, 2);
        }
        state.counters["start_median_ms"] = start.median;
        state.counters["menu_median_ms"] = menu.median;
        const std::pair<gw::QualityLevel, const char*> presets[] = {{gw::QualityLevel::Low, "low"},
                                                                    {gw::QualityLevel::Medium, "medium"},
                                                                    {gw::QualityLevel::High, "high"}};
        for (const auto& [level, name] : presets) {
            gw::QualitySettings& quality = engine.system<gw::RenderSystem>().quality();
            quality.level = level;
            quality.renderScale = gw::presetRenderScale(level);
            frames(window, 1);
            const Timing gameplay = timeFrames(window);
            const std::string prefix = std::string("gameplay_") + name;
            state.counters[prefix + "_median_ms"] = gameplay.median;
            state.counters[prefix + "_p95_ms"] = gameplay.p95;
        }
        state.counters["gameplay_passes"] = window.renderer().passCount();
        state.counters["gameplay_draws"] = window.renderer().drawCount();
        state.counters["gameplay_shadow_draws"] = window.renderer().shadowDrawCount();
        state.counters["gameplay_culled"] = window.renderer().culledCount();
        state.SetLabel(engine.activeScene().name());
    }
}

} // namespace

BENCHMARK(BM_WindowFrames)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
