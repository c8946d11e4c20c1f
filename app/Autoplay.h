#pragma once
// The bot behind --autoplay: it plays the game as a person would, through the buttons on screen and the
// player's input component, from the start scene through the menus into each chosen level and on to
// the next. It sees what a player sees: the shown buttons and HUD panels and texts, the minimap's
// markers, the enemies its eye has a clear line to, its own health and ammunition, and the streets (it
// plans walks on the navigation mesh). It never reads an NPC's brain and uses no cheat.
//
// It prints one JSON line per level and a summary line at the end through the sink it is given. Looping,
// it plays its levels round after round until the run is stopped, and after each round prints the
// round's number, whether it won every level and the process's resident memory (a soak run watches it
// for leaks).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace gw::app {

struct AutoplayLevelResult {
    int level = 0;
    bool won = false;
    bool locked = false;   ///< its level button was locked: the level was not started
    double seconds = 0;    ///< game seconds from the objective's dismissal to the end panel
    std::string clockLeft; ///< the clock text when the level ended ("1:7")
    int kills = 0;         ///< the kill counter on the HUD
    int shotsFired = 0;    ///< shots of the player's weapons
    int hitsTaken = 0;     ///< blows the player took
    int coins = 0;         ///< the coin balance afterwards

    std::string json() const;
};

class Autoplay {
  public:
    using LineSink = std::function<void(std::string_view)>;

    // `levels` in playing order, each 1..10; with `loop` they start over after the last. The bot draws
    // its own small choices (where to look next when nobody is in sight) from `seed`, never from the
    // game's random source.
    Autoplay(Engine& engine, std::vector<int> levels, bool loop, std::uint64_t seed, LineSink sink);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Called before every frame: looks at the screen, decides and feeds the input for the coming frame.
    // False once every level has been played (the summary line has been written).
    bool beforeFrame();
    // Ends the run early (a frame or time limit): the levels not finished are reported as lost and the
    // summary is written, once. Looping, the limit is the planned end: the round it cuts short is left
    // out (its finished levels still count).
    void finish();

    bool done() const;
    // Every level given was won; looping: at least one round was completed and every level that ended
    // was won.
    bool allWon() const;
    // The levels of the run; looping, those of the round under way (or the last one, once it is done).
    const std::vector<AutoplayLevelResult>& results() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace gw::app
