/*
 * Counts down one second per repeating call, starting at once.
 */
#include "level/Timer.h"

#include <cmath>
#include <string>

#include "level/GamePlaymanager.h"

namespace {
std::string wholeNumber(float value) { return std::to_string(std::lround(value)); }
} // namespace

Timer::Timer() { exposeCall("timerFunction", &Timer::timerFunction); }

void Timer::start() { invokeRepeating("timerFunction", 0, 1); }

void Timer::timerFunction() {
    seconds -= 1;
    timerTxt->setText(wholeNumber(minutes) + ":" + wholeNumber(seconds));
    // Rolls over after the text is set: 1:0 is shown, 0:60 is stored, and the next tick shows
    // 0:59.
    if (seconds == 0 && minutes > 0) {
        minutes -= 1;
        seconds = 60;
    }
    if (minutes == 0 && seconds == 0) GamePlaymanager::_instance->levelFailBecause("clock");
}
