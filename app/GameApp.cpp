/*
 * Takes a run of the game from launch options to exit code. The constructor builds the engine and
 * its systems and fills the console with commands; run() then sets up the script, trace, settings,
 * recording and bot, loads scene 0 and hands the frames to the headless or the window runner. In a
 * headless run executeDue feeds the script's commands by time, or the recording's by frame, to the
 * console and asks the bot whether to go on. A replay needs prepareReplay before the GameApp is
 * made, because the constructor already reads the seed, the data folder and the headless flag.
 */
#include "GameApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "SceneMap.h"
#include "frontend/MainMenuManager.h"
#include "frontend/PrivacyPolicy.h"
#include "level/LevelStatus.h"
#include "npc/NpcInspector.h"
#include "npc/TrafficInspector.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/kits/ads/AdsSystem.h"
#include "platform/kits/shooter/PlayerConsole.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/UiSystem.h"
#include "scenes/BuildList.h"

namespace gw::app {

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the --exec file '" + path + "'";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Rewrites the options so that the run repeats the recording: same seed, frame time, levels and
// number of frames. They are changed only after both the loading and the folder have succeeded, so
// a false return leaves them as they were.
bool prepareReplay(LaunchOptions& options, Recording& replay, std::string& error) {
    if (!loadRecording(options.replayFile, replay, error)) return false;
    // mkdtemp writes the real name over the six X's, which is why the path is held in a writable
    // string. A new, empty folder keeps the player's own settings out of the replay, and the
    // replay's save out of theirs.
    std::string folder = (std::filesystem::temp_directory_path() / "gatewatch-replay-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        error = "cannot make a scratch data folder for the replay";
        return false;
    }
    options.headless = true;
    options.seed = replay.seed;
    options.dt = replay.dt;
    options.autoplay = !replay.autoplayLevels.empty();
    options.autoplayLevels = replay.autoplayLevels;
    options.autoplayLoop = replay.autoplayLoop;
    options.frames = replay.frames;
    // The recorded frame count is the limit; a --seconds given along with --replay would otherwise
    // be a second one.
    options.seconds.reset();
    options.dataDir = folder;
    return true;
}

namespace {
// The depth counts this object as level 1. With depth 2 a root lists its children, and a child
// that has children of its own shows just their number as childCount; an object without children
// gets neither key.
nlohmann::json objectJson(Object& o, int depth) {
    nlohmann::json j = {
        {"name", o.name()}, {"active", o.activeSelf()}, {"tag", o.tag()}, {"layer", o.layer()}};
    nlohmann::json components = nlohmann::json::array();
    for (auto& c : o.components())
        components.push_back({{"type", c->typeName()}, {"enabled", c->isEnabled()}});
    j["components"] = std::move(components);
    if (o.transform().childCount() > 0) {
        if (depth > 1) {
            nlohmann::json children = nlohmann::json::array();
            for (Transform* child : o.transform().children())
                children.push_back(objectJson(child->object(), depth - 1));
            j["children"] = std::move(children);
        } else {
            j["childCount"] = o.transform().childCount();
        }
    }
    return j;
}
} // namespace

nlohmann::json sceneTreeJson(Scene& scene, int depth) {
    std::vector<Object*> roots;
    scene.roots(roots);
    nlohmann::json objects = nlohmann::json::array();
    for (Object* o : roots)
        objects.push_back(objectJson(*o, depth));
    return {{"scene", scene.buildIndex()}, {"sceneName", scene.name()}, {"objects", std::move(objects)}};
}

GameApp::GameApp(LaunchOptions options, std::optional<Recording> replay)
    : options_(std::move(options)), replay_(std::move(replay)) {
    // Without --seed the clock picks one, so runs differ; run() records the seed the engine holds,
    // which lets such a run be replayed too.
    std::uint64_t seed =
        options_.seed
            ? *options_.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine_ = std::make_unique<Engine>(seed);
    // Systems run their frame hooks in the order they were made: make them here, before any scene, in
    // the order the frame needs (ads events first, physics before navigation, audio last).
    std::filesystem::path dataFolder = resolveDataFolder(options_.dataDir);
    // Settings come first: asking for a system makes it, and the same folder then serves the sound
    // cache and, if need be, the navigation cache.
    engine_->system<SettingsSystem>().store().open(dataFolder);
    // Every sound is made from code; a machine makes them once and keeps them in the data folder.
    if (!dataFolder.empty()) synth::useClipCache(dataFolder);
    // The result is not needed: the call itself makes the system and so fixes its place in the
    // frame order. The same goes for physics, animation and tweens below.
    engine_->system<ads::AdsSystem>();
    engine_->system<PhysicsSystem>();
    // A navigation mesh depends on the city alone: a machine bakes each once, for all its data folders.
    const std::filesystem::path cacheFolder = resolveCacheFolder();
    const std::filesystem::path navCache = !cacheFolder.empty()  ? cacheFolder / "navcache"
                                           : !dataFolder.empty() ? dataFolder / "navcache"
                                                                 : std::filesystem::path();
    if (!navCache.empty()) engine_->system<NavSystem>().setCacheFolder(navCache.string());
    engine_->system<AnimationSystem>();
    engine_->system<TweenSystem>();
    // Nobody hears a headless run: its voices only move on (exactly as rendered ones would), unless a
    // recording is made, which keeps the sound a player would have heard.
    engine_->system<AudioSystem>().setOutput(
        options_.headless && options_.recordFile.empty() ? AudioOutput::Silent : AudioOutput::Capture);
    engine_->app().setOpenSystemLinks(!options_.headless);
    engine_->setDeterministicLoads(options_.headless);
    engine_->setBuildList(scenes::buildList());
    // Comes after the engine is made, because the handlers keep a reference to it.
    registerCommands();
}

GameApp::~GameApp() = default;

namespace {

// The front end's panels that are up, after the gameplay HUD's (levelStatus): the consent screen and
// the main menu's. The console asks rarely, so finding them by type is cheap enough.
void appendFrontEndPanels(Engine& e, nlohmann::json& panels) {
    const auto add = [&panels](const Object* o) {
        if (o && o->activeInHierarchy()) panels.push_back(o->name());
    };
    if (const PrivacyPolicy* consent = e.findObjectOfType<PrivacyPolicy>()) add(&consent->object());
    if (const MainMenuManager* menu = e.findObjectOfType<MainMenuManager>())
        for (const Handle<Object>* panel :
             {&menu->mainMenuPanel, &menu->itemSelectionPanel, &menu->levelSelectionPanel, &menu->exitPanel,
              &menu->SettingPanel, &menu->InfoPanel, &menu->loading})
            add(panel->get());
}

} // namespace

// A handler returns true, or false with a message in `error`; run() returns 2 if
// console_.failures() is above 0 at the end. Handlers hold the engine by reference, so they must
// not be run after it is gone.
void GameApp::registerCommands() {
    Engine& e = *engine_;
    using Args = Console::Args;
    console_.add("help", "help", [this](const Args&, std::string& out, std::string&) {
        out = "commands:\n" + console_.usage();
        return true;
    });
    console_.add("status", "status", [&e](const Args& args, std::string& out, std::string& error) {
        // The comma expression stores the message first and then yields false as the return value;
        // other handlers use the same form.
        if (!args.empty()) return error = "takes no arguments", false;
        nlohmann::json j;
        Scene& s = e.activeScene();
        j["scene"] = s.buildIndex();
        j["sceneName"] = s.name();
        j["frame"] = e.time().frameCount;
        j["time"] = e.time().time;
        j["realTime"] = e.time().realtimeSinceStartup;
        j["timeScale"] = e.time().timeScale;
        // update() overwrites equal keys with those of levelStatus(), so the front end's panels
        // can be appended only after it.
        j.update(nlohmann::json::parse(levelStatus()));
        appendFrontEndPanels(e, j["panels"]);
        out = j.dump();
        return true;
    });
    console_.add("prefs", "prefs", [&e](const Args& args, std::string& out, std::string& error) {
        if (!args.empty()) return error = "takes no arguments", false;
        // Starting from an object makes an empty store print {} and not null.
        nlohmann::json j = nlohmann::json::object();
        for (const StoreEntry& entry : e.system<SettingsSystem>().store().entries())
            std::visit([&](const auto& v) { j[entry.key] = v; }, entry.value);
        out = j.dump();
        return true;
    });
    console_.add("set", "set KEY VALUE   (a whole number is stored as an integer, anything else as text)",
                 [&e](const Args& args, std::string&, std::string& error) {
                     if (args.size() != 2 || args[0].empty()) return error = "needs KEY and VALUE", false;
                     long long n = 0;
                     std::string ignored;
                     SettingsStore& store = e.system<SettingsSystem>().store();
                     // Failing to parse is no error here, hence the ignored message: it selects
                     // text. "12" is stored as the integer 12, while "3000000000" lies above
                     // INT32_MAX and is stored as text.
                     if (parseIntArg(args[1], INT32_MIN, INT32_MAX, n, ignored))
                         store.setInt(args[0], static_cast<std::int32_t>(n));
                     else
                         store.setText(args[0], args[1]);
                     return true;
                 });
    console_.add("timescale", "timescale V   (0..100)",
                 [&e](const Args& args, std::string&, std::string& error) {
                     double v = 0;
                     if (args.size() != 1) return error = "needs one value", false;
                     if (!parseFloatArg(args[0], 0, 100, v, error)) return false;
                     e.setTimeScale(static_cast<float>(v), "console");
                     return true;
                 });
    console_.add("key", "key NAME   (the key goes down this frame)",
                 [&e](const Args& args, std::string&, std::string& error) {
                     if (args.size() != 1 || args[0].empty()) return error = "needs one key name", false;
                     e.input().tap(args[0]);
                     return true;
                 });
    console_.add("trace", "trace on|off   (needs --trace FILE for on)",
                 [](const Args& args, std::string&, std::string& error) {
                     if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
                         return error = "needs on or off", false;
                     // A recording or replay has a sink even without --trace, because run()
                     // installs an empty one, so "on" works there too.
                     if (args[0] == "on" && !Trace::hasSink())
                         return error = "no trace file: start with --trace FILE", false;
                     Trace::setEnabled(args[0] == "on");
                     return true;
                 });
    console_.add("button", "button HANDLER   (press the shown, interactable button bound to it)",
                 [&e](const Args& args, std::string&, std::string& error) {
                     if (args.size() != 1 || args[0].empty()) return error = "needs one handler name", false;
                     return e.system<UiSystem>().pressButton(args[0], error);
                 });
    console_.add("click", "click OBJECT   (press the button on that active object)",
                 [&e](const Args& args, std::string&, std::string& error) {
                     if (args.size() != 1 || args[0].empty()) return error = "needs one object name", false;
                     return e.system<UiSystem>().click(args[0], error);
                 });
    console_.add("ui", "ui", [&e](const Args& args, std::string& out, std::string& error) {
        if (!args.empty()) return error = "takes no arguments", false;
        out = e.system<UiSystem>().describe();
        return true;
    });
    // The player's controls and inspector, fed to the input component as a keyboard or the bot would.
    struct PlayerCommand {
        const char* name;
        const char* usage;
        bool (*run)(const PlayerConsoleArgs&, std::string&, std::string&);
    };
    for (const PlayerCommand& c :
         {PlayerCommand{"move", "move X Y   (-1..1 each; move 0 0 stops)", playerMoveCommand},
          PlayerCommand{"look", "look YAW PITCH   (degrees, pitch down +)", playerLookCommand},
          PlayerCommand{"fire", "fire", playerFireCommand},
          PlayerCommand{"aim", "aim on|off", playerAimCommand}, PlayerCommand{"use", "use", playerUseCommand},
          PlayerCommand{"crouch", "crouch", playerCrouchCommand},
          PlayerCommand{"prone", "prone", playerProneCommand},
          PlayerCommand{"sprint", "sprint [on|off]", playerSprintCommand},
          PlayerCommand{"jump", "jump", playerJumpCommand},
          PlayerCommand{"lean", "lean L   (-1..1)", playerLeanCommand},
          PlayerCommand{"god", "god on|off", playerGodCommand},
          PlayerCommand{"kill", "kill OBJECT | kill enemies N   (lethal damage)", killCommand},
          PlayerCommand{"player", "player", playerInspectCommand}})
        console_.add(c.name, c.usage, c.run);
    console_.add("ads", "ads", [&e](const Args& args, std::string& out, std::string& error) {
        if (!args.empty()) return error = "takes no arguments", false;
        out = e.system<ads::AdsSystem>().sdk().stateJson();
        return true;
    });
    console_.add("npcs", "npcs   (every NPC brain: routine, target, senses, agent, hit points)", npcsCommand);
    console_.add("cars",
                 "cars   (every traffic car: next waypoint, halted, agent enabled, slowed for someone)",
                 carsCommand);
    console_.add("debug", "debug npcs on|off   (NPC sight lines and labels; the window draws them)",
                 debugCommand);
    console_.add("scene", "scene [DEPTH]   (the object tree, 1..32 levels deep; default 2)",
                 [&e](const Args& args, std::string& out, std::string& error) {
                     long long depth = 2;
                     // Two ways to fail: with too many arguments parseIntArg is not called, so
                     // error is still empty and gets its text here; a bad depth already has
                     // parseIntArg's message, which is kept.
                     if (args.size() > 1 || (args.size() == 1 && !parseIntArg(args[0], 1, 32, depth, error)))
                         return error.empty() ? (error = "takes at most one depth", false) : false;
                     out = sceneTreeJson(e.activeScene(), static_cast<int>(depth)).dump();
                     return true;
                 });
    console_.add("map", "map   (the active scene from above: its solid boxes and ground planes with bounds)",
                 [&e](const Args& args, std::string& out, std::string& error) {
                     if (!args.empty()) return error = "takes no arguments", false;
                     out = sceneMapJson(e.activeScene()).dump();
                     return true;
                 });
    console_.add("quit", "quit", [&e](const Args& args, std::string&, std::string& error) {
        if (!args.empty()) return error = "takes no arguments", false;
        e.quitApplication();
        return true;
    });
}

// Reads autoplay_, so it has to be called after run() has made the bot. With a script whose last
// command is at 12 s and no limit, the run stops at 13 s; this needs the commands in time order,
// as executeDue does.
RunLimits GameApp::runLimits(const ConsoleScript& script) const {
    RunLimits limits;
    limits.seconds = options_.seconds;
    limits.frames = options_.frames;
    limits.screenshotFile = options_.screenshotFile;
    limits.screenshotAt = options_.screenshotAt;
    // With a script and no limit, the run ends a second after its last command (the bot's run ends when
    // it has played its levels).
    if (!limits.seconds && !limits.frames && !script.commands.empty() && !autoplay_)
        limits.seconds = script.commands.back().at + 1.0;
    return limits;
}

// `next` lives here and is passed by reference, so the position in the command list carries over
// from frame to frame. The return value says nothing of the bot; run() adds its verdict.
int GameApp::runHeadless(const ConsoleScript& script) {
    std::size_t next = 0;
    HeadlessRunner::run(
        *engine_, runLimits(script), [&](double now) { return executeDue(script, next, now); }, options_.dt);
    engine_->quitApplication();
    return 0;
}

// Runs the commands that are due and returns false to end the run. `next` is the first command not
// yet run; it only moves forward, so no command runs twice.
bool GameApp::executeDue(const ConsoleScript& script, std::size_t& next, double now) {
    const std::uint64_t frame = engine_->time().frameCount;
    if (replay_) {
        // A replay goes by frame number, not time, and ignores the script: a command recorded at
        // frame 120 runs when frameCount is 120 again.
        while (next < replay_->commands.size() && replay_->commands[next].frame <= frame) {
            console_.execute(replay_->commands[next].words);
            ++next;
        }
        // One quit test after the loop is enough, as the script path below returns right after a
        // quit and so records no command behind it. The bot is not asked once a quit is requested.
        return !engine_->app().quitRequested() && (!autoplay_ || autoplay_->beforeFrame());
    }
    const bool recording = !options_.recordFile.empty();
    // Summed frame times can fall a hair short: with now at 0.9999999999 a command due at 1.0
    // still runs in this frame, not one later.
    while (next < script.commands.size() && script.commands[next].at <= now + 1e-9) {
        // Stored before it is executed, so a command that quits or fails is in the recording too.
        if (recording) record_.commands.push_back({frame, script.commands[next].words});
        console_.execute(script.commands[next].words);
        ++next;
        if (engine_->app().quitRequested()) return false;
    }
    return !autoplay_ || autoplay_->beforeFrame();
}

// Prints one JSON line with `kind` as the key of the path. A replay matches its recording when the
// frame count and both hashes agree.
void GameApp::printRunHash(const char* kind, const std::string& path) {
    nlohmann::json j = {{kind, path},
                        {"frames", engine_->time().frameCount},
                        {"traceHash", hex(Trace::hash())},
                        {"stateHash", hex(stateHash(*engine_))}};
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
}

// Returns 0 for success, 1 when the bot did not win all its levels, and 2 when a file, script line
// or console command failed.
int GameApp::run() {
    ConsoleScript script;
    if (!options_.execFile.empty()) {
        std::string text, error;
        if (!readScriptFile(options_.execFile, text, error)) {
            Log::error(error);
            return 2;
        }
        script = parseConsoleScript(text);
        // Bad lines do not stop the run; the commands that were read still go ahead, and the exit
        // code becomes 2 at the end.
        for (const std::string& e : script.errors)
            Log::error("--exec " + options_.execFile + " " + e);
    }
    if (!options_.traceFile.empty() && !Trace::startFile(options_.traceFile)) return 2;
    const bool hashed = replay_ || !options_.recordFile.empty();
    if (hashed && !Trace::hasSink()) Trace::startCallback([](std::string_view) {}); // hash only
    // Reset before the settings are put back and scene 0 is loaded, so recording and replay hash
    // from the same point.
    Trace::resetHash();
    SettingsStore& store = engine_->system<SettingsSystem>().store();
    if (replay_) {
        // Put back before scene 0 loads, so the scene starts from the settings the recorded run
        // had. Values that are neither integer nor text are skipped.
        for (auto& [key, value] : replay_->prefs.items()) {
            if (value.is_number_integer())
                store.setInt(key, value.get<std::int32_t>());
            else if (value.is_string())
                store.setText(key, value.get<std::string>());
        }
    }
    if (!options_.recordFile.empty()) {
        // Taken from the engine, because options_.seed is empty when the clock chose the seed.
        record_.seed = engine_->random().seed();
        record_.dt = options_.dt;
        record_.autoplayLevels = options_.autoplay ? options_.autoplayLevels : std::vector<int>{};
        record_.autoplayLoop = options_.autoplay && options_.autoplayLoop;
        record_.prefs = storeJson(*engine_);
    }
    if (options_.autoplay) {
        Autoplay::LineSink sink = autoplayOutput_ ? autoplayOutput_ : [](std::string_view line) {
            std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
            std::fflush(stdout);
        };
        autoplay_ = std::make_unique<Autoplay>(*engine_, options_.autoplayLevels, options_.autoplayLoop,
                                               engine_->random().seed(), std::move(sink));
    }
    engine_->loadSceneNow(0);
    // The start scene's managers (ads, audio, the publisher profile) keep themselves across loads: the
    // scene asked for follows them at once.
    if (options_.startScene != 0) engine_->loadSceneNow(options_.startScene);
    int code = options_.headless ? runHeadless(script) : runWindow(script);
    // The bot's verdict: 0 only when it won every level it was given.
    if (autoplay_) {
        autoplay_->finish();
        if (code == 0 && !autoplay_->allWon()) code = 1;
    }
    // The frame count is known only now that the run is over. If saving fails, the hash is still
    // printed and the code is 2.
    if (!options_.recordFile.empty()) {
        record_.frames = engine_->time().frameCount;
        std::string error;
        if (!saveRecording(options_.recordFile, record_, error)) {
            Log::error(error);
            code = 2;
        }
        printRunHash("record", options_.recordFile);
    }
    if (replay_) printRunHash("replay", options_.replayFile);
    Trace::stop();
    engine_->system<SettingsSystem>().store().save();
    // Checked last, so a bad script line or a failed command outranks the bot's 1.
    if (!script.errors.empty() || console_.failures() > 0) return 2;
    return code;
}

} // namespace gw::app
