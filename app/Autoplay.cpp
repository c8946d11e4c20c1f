#include "Autoplay.h"

#include "AutoplayPilot.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "common/ProgressKeys.h"
#include "level/GamePlayUI.h"
#include "level/GamePlaymanager.h"
#include "platform/core/Log.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace gw::app {

namespace {
// How the bot paces itself in the menus, in seconds of real time.
constexpr double kUiPause = 0.3;       // between two presses in the menus (panels animate in)
constexpr double kReadObjective = 1.5; // the objective panel is read before it is dismissed
constexpr double kReadPanel = 1.0;     // tutorial message, end panels
constexpr double kMenuPatience = 60;   // a menu step that changes nothing for this long ends the run
constexpr double kLevelPatience = 900; // a level that shows no end panel for this long ends the run

bool shown(const Handle<Object>& o) { return o.get() && o->activeInHierarchy(); }

// The process's resident memory (VmRSS) in kB; empty where /proc does not tell.
std::optional<long> residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return std::nullopt;
}

const Button* findHandler(const std::vector<const Button*>& buttons, std::string_view handler) {
    for (const Button* b : buttons)
        if (b->handler() == handler) return b;
    return nullptr;
}

} // namespace

std::string AutoplayLevelResult::json() const {
    nlohmann::ordered_json j = {
        {"level", level},         {"won", won},     {"seconds", std::round(seconds * 100) / 100},
        {"clockLeft", clockLeft}, {"kills", kills}, {"shotsFired", shotsFired},
        {"hitsTaken", hitsTaken}, {"coins", coins}};
    if (locked) j["locked"] = true;
    return j.dump();
}

struct Autoplay::State {
    Engine& engine;
    std::vector<int> levels;
    bool loop;
    LineSink sink;
    AutoplayPilot pilot;
    std::vector<AutoplayLevelResult> results; ///< of this round
    std::size_t next = 0;                     ///< the level being worked on
    bool finished = false;
    int loops = 0; ///< rounds completed
    // The whole run's tallies, every round's levels in them.
    int levelsPlayed = 0, levelsWon = 0, kills = 0, shots = 0, hits = 0;
    double playSeconds = 0;
    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();

    std::vector<const Button*> buttons; // on screen at this menu frame's start
    double uiReadyAt = 0;               // real time of the next allowed press
    double progressAt = 0;              // real time of the last step forward (the watchdog's mark)
    int scene = -1;
    // Menu choices of this visit to the menu.
    int weaponSteps = 0;
    bool weaponChosen = false;
    bool levelClicked = false;
    // The level being played.
    bool started = false; ///< Next was pressed for it
    Handle<GamePlayUI> hud;
    bool ended = false;
    double panelSince = -1; // real time a panel that waits for a press was first seen
    double playStart = -1;  // game time the objective was dismissed

    State(Engine& e, std::vector<int> l, bool lp, std::uint64_t seed, LineSink s)
        : engine(e), levels(std::move(l)), loop(lp), sink(std::move(s)), pilot(e, seed) {}

    double now() const { return engine.time().realtimeSinceStartup; }
    void stepped() { progressAt = now(); }
    bool press(std::string_view handler) {
        if (now() < uiReadyAt) return false;
        std::string error;
        uiReadyAt = now() + kUiPause;
        if (!engine.system<UiSystem>().pressButton(handler, error)) return false;
        stepped();
        return true;
    }

    void report(const AutoplayLevelResult& r) {
        results.push_back(r);
        ++levelsPlayed;
        levelsWon += r.won ? 1 : 0;
        kills += r.kills;
        shots += r.shotsFired;
        hits += r.hitsTaken;
        playSeconds += r.seconds;
        sink(r.json());
    }
    void menuFrame();
    void levelFrame();
    void beginAttempt(GamePlayUI& ui);
    void endAttempt(bool won);
    void endRound();
    // `cutRound`: the run's limit ends the round under way, which is left out (looping).
    void close(bool cutRound);
    void summary();
};

void Autoplay::State::menuFrame() {
    // Once Next is pressed the loading overlay is up: wait for the level.
    if (now() < uiReadyAt || started) return;
    UiSystem& ui = engine.system<UiSystem>();
    ui.shownButtons(buttons);
    if (findHandler(buttons, "OnClickContinueButton")) { // consent
        press("OnClickContinueButton");
        return;
    }
    if (findHandler(buttons, "yes")) { // the quit question, from a stray back key
        press("no");
        return;
    }
    const int level = levels[next];
    if (findHandler(buttons, "Next")) { // level selection
        if (levelClicked) {
            if (press("Next")) {
                levelClicked = false;
                started = true;
                ended = false;
            }
            return;
        }
        const std::string name = std::to_string(level);
        Object* button = engine.find(name);
        if (!button) return;
        // The lock overlay is the button's first child. Before any progress every button shows its lock
        // and Next starts level 1.
        const Transform& face = button->transform();
        const bool locked = face.childCount() > 0 && face.child(0).object().activeInHierarchy();
        if (locked && level == 1) {
            levelClicked = true;
            return;
        }
        if (locked) {
            Log::warning("autoplay: level " + name + " is locked (win the levels before it first)");
            AutoplayLevelResult r;
            r.level = level;
            r.locked = true;
            r.coins = settings().getInt(kCoins, kCoinsDefault);
            report(r);
            ++next;
            stepped();
            return;
        }
        std::string error;
        uiReadyAt = now() + kUiPause;
        if (ui.click(name, error)) {
            levelClicked = true;
            stepped();
        }
        return;
    }
    if (const Button* select = findHandler(buttons, "goToLevelMenu")) { // weapon selection
        // The strongest weapon unlocked: step right until the confirm button refuses, then back one.
        if (!weaponChosen) {
            if (!select->interactable()) {
                if (press("leftSelection")) weaponChosen = true;
            } else if (weaponSteps < 3 && findHandler(buttons, "rightSelection")) {
                if (press("rightSelection")) ++weaponSteps;
            } else {
                weaponChosen = true;
            }
            return;
        }
        if (select->interactable()) press("goToLevelMenu");
        return;
    }
    if (findHandler(buttons, "play")) press("play");
}

void Autoplay::State::beginAttempt(GamePlayUI& ui) {
    hud = ui;
    ended = false;
    panelSince = -1;
    playStart = -1;
    pilot.reset();
    stepped();
}

void Autoplay::State::endAttempt(bool won) {
    ended = true;
    panelSince = now();
    stepped();
    pilot.idle();
    AutoplayLevelResult r;
    r.level = levels[next];
    r.won = won;
    r.seconds = playStart >= 0 ? engine.time().time - playStart : 0;
    if (GamePlaymanager* manager = GamePlaymanager::_instance.get()) {
        if (const Text* clock = manager->Timer.get()) r.clockLeft = clock->text();
        if (const Text* kills = manager->deadEnemy.get()) r.kills = std::atoi(kills->text().c_str());
    }
    r.shotsFired = pilot.shotsFired();
    r.hitsTaken = pilot.hitsTaken();
    r.coins = settings().getInt(kCoins, kCoinsDefault);
    report(r);
}

void Autoplay::State::levelFrame() {
    GamePlayUI* ui = GamePlayUI::_instance.get();
    if (!ui) return; // still loading
    if (ui != hud.get()) beginAttempt(*ui);
    pilot.watchHealth();
    if (!ended) {
        if (shown(ui->successPanel))
            endAttempt(true);
        else if (shown(ui->failPanel))
            endAttempt(false);
    }
    if (ended) {
        if (now() - panelSince < kReadPanel) return;
        // The rating prompt can lie over the success panel.
        if (shown(ui->rateUsPanel)) {
            press("no");
        } else if (shown(ui->successPanel) ? press("next")
                                           : shown(ui->failPanel) && press("levelEndMainMenu")) {
            ++next;
            started = false;
        }
        return;
    }
    const Handle<Object>* waiting = shown(ui->objectivPanel)   ? &ui->objectivPanel
                                    : shown(ui->tutorialPanal) ? &ui->tutorialPanal
                                    : shown(ui->pausePanel)    ? &ui->pausePanel
                                    : shown(ui->rateUsPanel)   ? &ui->rateUsPanel
                                                               : nullptr;
    if (waiting) {
        pilot.idle();
        if (panelSince < 0) panelSince = now();
        const bool objective = waiting == &ui->objectivPanel;
        if (now() - panelSince < (objective ? kReadObjective : kReadPanel)) return;
        const char* handler = objective                       ? "skipObjective"
                              : waiting == &ui->tutorialPanal ? "tutorialEnd"
                              : waiting == &ui->pausePanel    ? "resume"
                                                              : "no";
        if (press(handler)) {
            panelSince = -1;
            if (objective) playStart = engine.time().time;
        }
        return;
    }
    panelSince = -1;
    if (engine.time().timeScale <= 0 || pilot.playerHeld()) return pilot.idle(); // a freeze, a cut scene
    pilot.play();
}

void Autoplay::State::endRound() {
    ++loops;
    const bool won = std::all_of(results.begin(), results.end(), [](const auto& r) { return r.won; });
    nlohmann::ordered_json j = {{"loop", loops}};
    if (const std::optional<long> kb = residentKb())
        j["rssKb"] = *kb;
    else
        j["rssKb"] = nullptr;
    j["won"] = won;
    j["simulatedSeconds"] = std::round(engine.time().realtimeSinceStartup * 100) / 100;
    sink(j.dump());
    results.clear();
    next = 0;
}

void Autoplay::State::close(bool cutRound) {
    if (finished) return;
    finished = true;
    pilot.idle();
    if (cutRound) next = levels.size();
    // A level cut short counts as lost; levels never reached as not played.
    for (; next < levels.size(); ++next) {
        if (started) { // its line is out already if it ended
            if (!ended) endAttempt(false);
            started = false;
            continue;
        }
        AutoplayLevelResult r;
        r.level = levels[next];
        r.coins = settings().getInt(kCoins, kCoinsDefault);
        report(r);
    }
    summary();
}

void Autoplay::State::summary() {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double simulated = engine.time().realtimeSinceStartup;
    nlohmann::ordered_json j = {{"summary", "autoplay"},
                                {"won", levelsWon},
                                {"levels", levelsPlayed},
                                {"playSeconds", std::round(playSeconds * 100) / 100},
                                {"kills", kills},
                                {"shotsFired", shots},
                                {"hitsTaken", hits},
                                {"coins", settings().getInt(kCoins, kCoinsDefault)},
                                {"simulatedSeconds", std::round(simulated * 100) / 100},
                                {"wallSeconds", std::round(wall * 100) / 100},
                                {"speed", wall > 0 ? std::round(simulated / wall * 10) / 10 : 0.0}};
    if (loop) j["loops"] = loops;
    sink(j.dump());
}

Autoplay::Autoplay(Engine& engine, std::vector<int> levels, bool loop, std::uint64_t seed, LineSink sink)
    : state_(std::make_unique<State>(engine, std::move(levels), loop, seed, std::move(sink))) {}

Autoplay::~Autoplay() = default;

bool Autoplay::beforeFrame() {
    State& s = *state_;
    if (s.finished) return false;
    if (s.next >= s.levels.size()) {
        if (!s.loop) {
            finish();
            return false;
        }
        s.endRound();
    }
    const int scene = s.engine.activeScene().buildIndex();
    if (scene != s.scene) {
        s.scene = scene;
        s.weaponSteps = 0;
        s.weaponChosen = false;
        s.levelClicked = false;
        s.uiReadyAt = s.now() + kUiPause;
        s.stepped();
    }
    if (scene == 2)
        s.levelFrame();
    else
        s.menuFrame();
    // The loading overlay waits on background work (the city's navigation build) as long as it takes.
    const double patience = scene == 2 || s.started ? kLevelPatience : kMenuPatience;
    if (s.now() - s.progressAt > patience) {
        Log::error("autoplay: nothing moved on for " + std::to_string(static_cast<int>(patience)) +
                   " s in scene " + std::to_string(scene) + "; the run ends");
        s.close(false);
        return false;
    }
    return true;
}

void Autoplay::finish() { state_->close(state_->loop); }

bool Autoplay::done() const { return state_->finished; }

bool Autoplay::allWon() const {
    const State& s = *state_;
    if (!s.finished || s.levelsPlayed == 0 || s.levelsWon != s.levelsPlayed) return false;
    return s.loop ? s.loops > 0 : s.levelsPlayed == static_cast<int>(s.levels.size());
}

const std::vector<AutoplayLevelResult>& Autoplay::results() const { return state_->results; }

} // namespace gw::app
