// Frame time of the window build at 1280 x 720 on whatever OpenGL there is (llvmpipe offscreen in CI):
// the game's own start-up (GameApp's engine, systems and console) walked by console commands from the
// consent screen through the menu into the gameplay city's first level, 600 frames timed at each stop,
// each frame from its events to the end of its drawing (glFinish) and its swap. Medians are the figures.
// In level 4 (the bank open, the player unhurt) a camera visits the level's start and the views a player
// meets: the bank from the square, the house's mirror, the clock, the house in its garden and the
// castle's gate; each is timed at Medium and the costliest is then timed at each quality preset (Low,
// Medium, High, each at its own 3D scale), and each preset again while the camera walks round the square
// at a player's pace, looking about (gameplay_PRESET_walk_*: what follows the view, such as the sun's
// shadows, has to keep up); level 1 is timed at its start. Beside each figure, *_cpu_ms is the process's
// CPU time a frame over every thread and *_main_cpu_ms the drawing thread's own (what is left of a frame
// when many cores share the pixels). Then, at Medium, 30 walking
// soldiers stand in the square in view, drawn in turns as the skinned people, as the plain figure (a
// capsule and a head, unskinned) and not at all, several rounds of each: skinned minus none is what 30
// people cost the frame, skinned minus plain what skinning adds. BM_SkinnedCrowd times the crowd alone.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bench/window_bench
//   GW_BENCH_SHOTS=docs ...   also saves each view at Medium, half size, as docs/view_NAME.png, and the
//                             timed view at each preset as docs/levelN_PRESET.png
//   GW_BENCH_FRAMES=100 ...   fewer frames timed at each stop (600 by default)
//   GW_BENCH_DUMP=DIR ...     each frame's time at each preset (and walking) in order, DIR/levelN_PRESET.txt
//   GW_BENCH_MERGE=0 ...      static pieces drawn each on its own (not merged per cell)
//   GW_BENCH_MERGE=turns ...  each preset timed merged and each piece on its own, in turns
//   GW_BENCH_KEEP_SHADOWS=0 ...  the static pieces' shadow depth drawn every frame (not kept between frames)
//   GW_BENCH_VIEW=clock ...   the presets timed at this view rather than at the costliest (no tour)
//   ... --benchmark_filter=SkinnedCrowd   the crowd alone (a minute or two)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "platform/backend/sdl_gl/GameWindow.h"
#include "platform/backend/sdl_gl/GlRenderer.h"
#include "platform/backend/sdl_gl/Screenshot.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/QualityChoice.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "scenes/CityNpcs.h"

namespace {

// Frames timed at each stop and at each view; GW_BENCH_FRAMES=N times N at each stop (a fifth of it at
// each view) for a quicker look.
int stopFrames() {
    const char* n = std::getenv("GW_BENCH_FRAMES");
    return n && std::atoi(n) > 10 ? std::atoi(n) : 600;
}
const int kFrames = stopFrames();
const int kViewFrames = kFrames / 5;

struct View {
    const char* name;
    gw::Vec3 eye, at;
};
// The first is the player's own view at the level's start (no camera of the bench's).
constexpr View kViews[] = {
    {"start", {}, {}},
    {"bank", {-6, 4, 8}, {22, 5, 27}},
    {"mirror", {86, 1.7f, -30}, {96.4f, 1.5f, -31}},
    {"clock", {-22, 3, 24}, {-40, 9.5f, 30}},
    {"house", {62, 6, -50}, {90, 3, -31}},
    {"castle", {-60, 14, 58}, {-92, 5, 88}},
};

// The walk: a camera at eye height at a player's walking pace round a loop over the square and the
// streets beside it (level 4's start), looking along the way and round about, 50 degrees to either side
// every four seconds, so that what follows the view (the shadow cascades, culling) sees play's motion
// rather than a still view. Each frame is the same place in every binary.
constexpr gw::Vec2 kWalk[] = {{-20, 30}, {0, 30}, {0, 0}, {-30, 0}};
constexpr float kWalkSpeed = 4; // m/s
constexpr float kWalkEyeHeight = 1.7f;
constexpr float kWalkLookAround = 50; // degrees
constexpr float kWalkLookPeriod = 4;  // s

// Where the walk is after `metres` along the loop, and the way it goes there.
std::pair<gw::Vec3, gw::Vec3> walkAt(float metres) {
    constexpr std::size_t n = std::size(kWalk);
    for (;;)
        for (std::size_t k = 0; k < n; ++k) {
            const gw::Vec2 a = kWalk[k], b = kWalk[(k + 1) % n];
            const gw::Vec3 leg{b.x - a.x, 0, b.y - a.y};
            const float length = leg.length();
            if (metres <= length) {
                const gw::Vec3 way = leg * (1 / length);
                return {gw::Vec3{a.x, kWalkEyeHeight, a.y} + way * metres, way};
            }
            metres -= length;
        }
}

void walkFrame(gw::Object& viewer, int frame) {
    const float t = static_cast<float>(frame) * (1.0f / 60.0f);
    const auto [at, way] = walkAt(kWalkSpeed * t);
    const float turn = kWalkLookAround * std::sin(6.2831853f * t / kWalkLookPeriod) * 0.017453293f;
    const gw::Vec3 look{way.x * std::cos(turn) - way.z * std::sin(turn), -0.05f,
                        way.x * std::sin(turn) + way.z * std::cos(turn)};
    viewer.transform().setPosition(at);
    viewer.transform().lookAt(at + look);
}

// The last frame at half size (2 x 2 pixels averaged) as a PNG.
void saveHalfSize(gw::gl::GameWindow& window, const std::string& path) {
    std::vector<std::uint8_t> full, half;
    int w = 0, h = 0;
    if (!window.readPixels(full, w, h)) return;
    const int hw = w / 2, hh = h / 2;
    half.resize(static_cast<std::size_t>(hw) * hh * 4);
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += full[(static_cast<std::size_t>(2 * y + dy) * w + 2 * x + dx) * 4 + c];
                half[(static_cast<std::size_t>(y) * hw + x) * 4 + c] =
                    c == 3 ? 255 : static_cast<std::uint8_t>((sum + 2) / 4);
            }
    std::string error;
    if (!gw::gl::writePng(path, hw, hh, half, error)) std::fprintf(stderr, "%s\n", error.c_str());
}
constexpr float kDt = 1.0f / 60.0f;

struct Timing {
    float median = 0, p95 = 0;
    float cpu =
        0; ///< the process's CPU time a frame, every thread (the rasterizer's too): what cores must fit
    // The drawing thread's own CPU time a frame: the game's step, our drawing code and what the software
    // rasterizer does on the thread that issues the draws (vertices, binning). With many cores the
    // rasterizer's threads share the pixels and this is what is left of the frame.
    float mainCpu = 0;
    float worst = 0;          ///< the slowest frame
    std::vector<float> times; ///< each frame's, in order
};

// Each frame's time of a stop, one a line in order, as DIR/NAME.txt when GW_BENCH_DUMP=DIR.
void dumpTimes(const std::string& name, const Timing& t) {
    const char* dir = std::getenv("GW_BENCH_DUMP");
    if (!dir) return;
    if (std::FILE* f = std::fopen((std::string(dir) + "/" + name + ".txt").c_str(), "w")) {
        for (float ms : t.times)
            std::fprintf(f, "%.3f\n", static_cast<double>(ms));
        std::fclose(f);
    }
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double processCpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// `count` frames; `beforeFrame(i)`, when given, sets each one up (moves the camera).
Timing timeFrames(gw::gl::GameWindow& window, int count = kFrames,
                  const std::function<void(int)>& beforeFrame = {}) {
    std::vector<float> ms;
    ms.reserve(static_cast<std::size_t>(count));
    const double cpuStart = processCpuMs(), mainStart = threadCpuMs();
    for (int i = 0; i < count; ++i) {
        if (beforeFrame) beforeFrame(i);
        window.frame(kDt);
        const std::vector<float>& ring = window.frameTimes();
        ms.push_back(ring[(window.framesTimed() - 1) % ring.size()]);
    }
    const auto cpu = static_cast<float>((processCpuMs() - cpuStart) / count);
    const auto mainCpu = static_cast<float>((threadCpuMs() - mainStart) / count);
    std::vector<float> times = ms;
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], cpu, mainCpu, ms.back(), std::move(times)};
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

// The crowd: 30 soldiers in six rows of five, 1.6 m apart, facing the camera, walking on the spot.
constexpr int kCrowdRows = 6, kCrowdColumns = 5;
constexpr gw::Vec3 kCrowdCentre{6, 0, 16};
constexpr gw::Vec3 kCrowdEye{-4, 3.5f, 8};
constexpr int kCrowdRounds = 5;

struct Crowd {
    gw::Object* skinned;
    gw::Object* plain;
};

Crowd buildCrowd(gw::Scene& scene) {
    Crowd crowd{&scene.createObject("Bench Crowd Skinned"), &scene.createObject("Bench Crowd Plain")};
    auto material = std::make_shared<gw::Material>("Standard");
    material->setColor("_Color", {0.35f, 0.4f, 0.25f, 1});
    const gw::Mesh capsule = gw::Mesh::primitive(gw::PrimitiveKind::Capsule, {0.6f, 1.6f, 0.6f});
    const gw::Mesh head = gw::Mesh::primitive(gw::PrimitiveKind::Sphere, {0.32f, 0.32f, 0.32f});
    const gw::Vec3 facing = kCrowdEye - kCrowdCentre;
    for (int r = 0; r < kCrowdRows; ++r)
        for (int c = 0; c < kCrowdColumns; ++c) {
            const gw::Vec3 at = kCrowdCentre + gw::Vec3{(c - 2) * 1.6f, 0, (r - 2.5f) * 1.6f};
            gw::Object& person = scene.createObject("Soldier", *crowd.skinned);
            person.transform().setPosition(at);
            person.transform().setForward({facing.x, 0, facing.z});
            auto& body = person.addComponent<gw::SkinnedMeshRenderer>("characters/soldier_guard.gltf",
                                                                      gw::scenes::npcClips());
            body.setSharedMaterial(material);
            body.setCueSource([](gw::CharacterCues& cues) {
                cues.state = "Walk";
                cues.stateTime = static_cast<float>(gw::gameTime().time);
                cues.speed = 1.6f;
            });
            gw::Object& figure = scene.createObject("Figure", *crowd.plain);
            figure.transform().setPosition(at + gw::Vec3{0, 0.8f, 0});
            figure.addComponent<gw::Renderer>(capsule).setSharedMaterial(material);
            gw::Object& ball = scene.createObject("Head", figure);
            ball.transform().setLocalPosition({0, 0.88f, 0});
            ball.addComponent<gw::Renderer>(head).setSharedMaterial(material);
        }
    crowd.skinned->setActive(false);
    crowd.plain->setActive(false);
    return crowd;
}

// The crowd at Medium from `viewer`, the four ways in turns so a busy machine weighs on each alike:
// skinned, the same meshes unskinned in their bind pose, the plain figure, none. Beside each frame's
// time, the CPU time the drawing thread spends in the people's draws: on llvmpipe their vertices are
// shaded and binned there, so skinned minus bind pose is what skinning costs with little of the
// frame's noise (their pixels are alike both ways and shaded on the rasterizer's threads).
// The player's camera draws nothing meanwhile: one screen pass, as a player sees it.
void timeCrowd(benchmark::State& state, gw::gl::GameWindow& window, gw::Engine& engine, gw::Object& viewer,
               gw::Camera* playerCamera, const char* shots) {
    gw::QualitySettings& quality = engine.system<gw::RenderSystem>().quality();
    quality.level = gw::QualityLevel::Medium;
    quality.renderScale = gw::presetRenderScale(quality.level);
    if (playerCamera) playerCamera->setEnabled(false);
    viewer.setActive(true);
    viewer.transform().setPosition(kCrowdEye);
    viewer.transform().lookAt(kCrowdCentre + gw::Vec3{0, 1, 0});
    const Crowd crowd = buildCrowd(engine.activeScene());
    gw::gl::SkinnedMeshDraw& people = window.renderer().skinnedDraw();
    enum Way { Skinned, BindPose, Plain, None, kWays };
    const char* ways[] = {"skinned", "bindpose", "plain", "none"};
    std::vector<float> medians[kWays], cpu[kWays], draw[kWays], skinning;
    float characters = 0;
    for (int round = 0; round < kCrowdRounds; ++round)
        for (int way = 0; way < kWays; ++way) {
            crowd.skinned->setActive(way == Skinned || way == BindPose);
            crowd.plain->setActive(way == Plain);
            if (!people.setSkinning(way != BindPose)) {
                state.SkipWithError("no unskinned program");
                return;
            }
            frames(window, 0.3);
            const double drawStart = people.drawSeconds();
            const std::uint64_t drawnStart = people.charactersDrawn();
            const Timing t = timeFrames(window, kViewFrames);
            medians[way].push_back(t.median);
            cpu[way].push_back(t.cpu);
            draw[way].push_back(static_cast<float>((people.drawSeconds() - drawStart) * 1000 / kViewFrames));
            if (way == Skinned)
                characters = static_cast<float>(people.charactersDrawn() - drawnStart) / kViewFrames;
            if (way == BindPose) skinning.push_back(draw[Skinned].back() - draw[BindPose].back());
            if (round == 0) {
                state.counters[std::string("crowd_") + ways[way] + "_draws"] = window.renderer().drawCount();
                if (shots) saveHalfSize(window, std::string(shots) + "/crowd_" + ways[way] + ".png");
            }
        }
    people.setSkinning(true);
    const auto median = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (int way = 0; way < kWays; ++way) {
        state.counters[std::string("crowd_") + ways[way] + "_median_ms"] = median(medians[way]);
        // The CPU time over every thread is the figure a busy machine skews least.
        state.counters[std::string("crowd_") + ways[way] + "_cpu_ms"] = median(cpu[way]);
        state.counters[std::string("crowd_") + ways[way] + "_people_draw_ms"] = median(draw[way]);
    }
    // Characters drawn a frame, shadow map and screen together (the crowd, the bank's guards in view, the
    // arms and weapon in the player's hands), and what skinning them costs the frame.
    state.counters["crowd_characters_drawn"] = characters;
    state.counters["skinning_ms"] = median(skinning);
    crowd.skinned->setActive(false);
    if (playerCamera) playerCamera->setEnabled(true);
}

// What the frame just timed sent to be drawn: draw calls and mesh triangles, in the colour passes and in
// the shadow map.
void countDrawing(benchmark::State& state, gw::gl::GameWindow& window, const std::string& prefix) {
    const gw::gl::GlRenderer& r = window.renderer();
    state.counters[prefix + "_draws"] = r.drawCount();
    state.counters[prefix + "_shadow_draws"] = r.shadowDrawCount();
    state.counters[prefix + "_triangles"] = static_cast<double>(r.triangleCount());
    state.counters[prefix + "_shadow_triangles"] = static_cast<double>(r.shadowTriangleCount());
}

// The same view with the static pieces merged per cell and each on its own, in turns (so a busy machine
// weighs on both alike): medians of the rounds' medians and p95s.
void timeMergedAndSingle(benchmark::State& state, gw::gl::GameWindow& window, const std::string& prefix) {
    constexpr int kRounds = 5;
    const char* ways[] = {"merged", "single"};
    std::vector<float> median[2], p95[2], cpu[2];
    for (int round = 0; round < kRounds; ++round)
        for (int way = 0; way < 2; ++way) {
            window.renderer().setStaticBatching(way == 0);
            frames(window, 0.2);
            const Timing t = timeFrames(window, kViewFrames);
            median[way].push_back(t.median);
            p95[way].push_back(t.p95);
            cpu[way].push_back(t.cpu);
            if (round == 0) countDrawing(state, window, prefix + "_" + ways[way]);
        }
    window.renderer().setStaticBatching(true);
    for (int way = 0; way < 2; ++way) {
        const std::string name = prefix + "_" + ways[way];
        for (auto* figures : {&median[way], &p95[way], &cpu[way]})
            std::sort(figures->begin(), figures->end());
        state.counters[name + "_median_ms"] = median[way][kRounds / 2];
        state.counters[name + "_p95_ms"] = p95[way][kRounds / 2];
        state.counters[name + "_cpu_ms"] = cpu[way][kRounds / 2];
    }
}

// `crowdOnly`: straight to the crowd in level 4, without the stops, views and presets.
void windowFrames(benchmark::State& state, int level, bool crowdOnly) {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Each run is a new game: the sound service ended with the last run's app and is made again.
    SoundManager::applicationIsQuitting = false;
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
    const char* merge = std::getenv("GW_BENCH_MERGE");
    if (merge && std::string(merge) == "0") window.renderer().setStaticBatching(false);
    const bool mergeTurns = merge && std::string(merge) == "turns";
    const char* keep = std::getenv("GW_BENCH_KEEP_SHADOWS");
    if (keep && std::string(keep) == "0") window.renderer().setShadowCaching(false);
    auto scene = [&](const char* name) {
        return [&engine, name] { return engine.activeScene().name() == name; };
    };
    // Level 1 (the usual stop) or level 4, whose six bank guards stand in view of the spawn point: the
    // costliest crowd of characters on screen.
    if (level > 1) console.execute("set totallevels 10");
    for (auto _ : state) {
        frames(window, 0.5);
        const Timing start = crowdOnly ? Timing{} : timeFrames(window);
        console.execute("button OnClickContinueButton");
        frameUntil(window, scene("MainMenu"));
        frames(window, 1);
        const Timing menu = crowdOnly ? Timing{} : timeFrames(window);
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
        gw::Object& viewer = engine.activeScene().createObject("Bench View");
        viewer.addComponent<gw::Camera>().setDepth(20);
        // While the bench's camera shows a view, the player's camera draws nothing: one screen pass, as a
        // player sees it (both drew the whole city before, the player's wholly covered).
        gw::Object* player = engine.findWithTag("MainCamera");
        gw::Camera* playerCamera = player ? player->getComponent<gw::Camera>() : nullptr;
        auto show = [&](const View& view) {
            const bool own = view.eye == view.at;
            viewer.setActive(!own);
            if (playerCamera) playerCamera->setEnabled(own);
            if (!own) {
                viewer.transform().setPosition(view.eye);
                viewer.transform().lookAt(view.at);
            }
        };
        const char* shots = std::getenv("GW_BENCH_SHOTS");
        if (crowdOnly) {
            timeCrowd(state, window, engine, viewer, playerCamera, shots);
            continue;
        }
        state.counters["start_median_ms"] = start.median;
        state.counters["menu_median_ms"] = menu.median;
        gw::QualitySettings& quality = engine.system<gw::RenderSystem>().quality();
        quality.level = gw::QualityLevel::Medium;
        quality.renderScale = gw::presetRenderScale(quality.level);
        const View* costliest = &kViews[0];
        float costliestP95 = 0;
        const char* chosen = std::getenv("GW_BENCH_VIEW");
        for (const View& view : kViews) {
            if (level != 4 || chosen) break; // level 1 is timed at its start
            show(view);
            frames(window, 0.5);
            const Timing t = timeFrames(window, kViewFrames);
            state.counters[std::string("view_") + view.name + "_p95_ms"] = t.p95;
            state.counters[std::string("view_") + view.name + "_cpu_ms"] = t.cpu;
            if (t.p95 > costliestP95) {
                costliestP95 = t.p95;
                costliest = &view;
            }
            if (shots) saveHalfSize(window, std::string(shots) + "/view_" + view.name + ".png");
        }
        for (const View& view : kViews)
            if (chosen && std::string(chosen) == view.name) costliest = &view;
        show(*costliest);
        state.SetLabel(std::string(chosen ? "view: " : "costliest view: ") + costliest->name);
        const std::pair<gw::QualityLevel, const char*> presets[] = {{gw::QualityLevel::Low, "low"},
                                                                    {gw::QualityLevel::Medium, "medium"},
                                                                    {gw::QualityLevel::High, "high"}};
        const std::string shotPrefix =
            shots ? std::string(shots) + "/level" + std::to_string(level) + "_" : "";
        const bool level4 = level == 4;
        const std::string levelName = "level" + std::to_string(level);
        for (const auto& [level, name] : presets) {
            quality.level = level;
            quality.renderScale = gw::presetRenderScale(level);
            frames(window, 1);
            const std::string prefix = std::string("gameplay_") + name;
            if (mergeTurns) {
                timeMergedAndSingle(state, window, prefix);
                continue;
            }
            const Timing gameplay = timeFrames(window);
            state.counters[prefix + "_median_ms"] = gameplay.median;
            state.counters[prefix + "_p95_ms"] = gameplay.p95;
            state.counters[prefix + "_cpu_ms"] = gameplay.cpu;
            state.counters[prefix + "_main_cpu_ms"] = gameplay.mainCpu;
            if (shots) saveHalfSize(window, shotPrefix + name + ".png");
            dumpTimes(levelName + "_" + name, gameplay);
            countDrawing(state, window, prefix);
            if (level4) {
                // The same preset while walking (the city's shadows then have to follow the view).
                viewer.setActive(true);
                if (playerCamera) playerCamera->setEnabled(false);
                walkFrame(viewer, 0);
                frames(window, 0.5);
                const long texels = window.renderer().staticShadowTexels();
                const Timing walk = timeFrames(window, kFrames, [&](int i) { walkFrame(viewer, i); });
                state.counters[prefix + "_walk_median_ms"] = walk.median;
                state.counters[prefix + "_walk_p95_ms"] = walk.p95;
                state.counters[prefix + "_walk_worst_ms"] = walk.worst;
                state.counters[prefix + "_walk_cpu_ms"] = walk.cpu;
                state.counters[prefix + "_walk_main_cpu_ms"] = walk.mainCpu;
                state.counters[prefix + "_walk_static_shadow_texels"] =
                    static_cast<double>(window.renderer().staticShadowTexels() - texels) / kFrames;
                if (shots) saveHalfSize(window, shotPrefix + name + "_walk.png");
                dumpTimes(levelName + "_" + name + "_walk", walk);
                show(*costliest);
            }
        }
        state.counters["gameplay_passes"] = window.renderer().passCount();
        state.counters["gameplay_draws"] = window.renderer().drawCount();
        state.counters["gameplay_shadow_draws"] = window.renderer().shadowDrawCount();
        state.counters["gameplay_culled"] = window.renderer().culledCount();
        // The city's static pieces merged per cell: the time placing them and baking their occlusion, and
        // the vertices they make.
        if (const gw::gl::StaticBatches* batches = window.renderer().staticBatches()) {
            state.counters["static_bake_ms"] = batches->bakeSeconds() * 1000;
            state.counters["static_vertices"] = static_cast<double>(batches->vertexCount());
        }
        if (level == 4) timeCrowd(state, window, engine, viewer, playerCamera, shots);
    }
}

void BM_WindowFrames(benchmark::State& state) {
    windowFrames(state, static_cast<int>(state.range(0)), false);
}
void BM_SkinnedCrowd(benchmark::State& state) { windowFrames(state, 4, true); }

} // namespace

BENCHMARK(BM_WindowFrames)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SkinnedCrowd)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
