/*
 * Turns three hands about their local z axis, 30 degrees an hour and 6 a minute or second, and
 * leaves them alone while the shown time and mode still hold.
 */
#include "camera/ClockAnimator.h"

#include "platform/core/Engine.h"

void ClockAnimator::update() {
    const gw::LocalDateTime now = engine().app().now();
    // The mode is compared too, so switching analog turns the hands at once, within the same
    // second.
    if (now.hour == shown_.hour && now.minute == shown_.minute && now.second == shown_.second &&
        analog == shownAnalog_)
        return;
    shown_ = now;
    shownAnalog_ = analog;
    const float h = static_cast<float>(now.hour);
    const float m = static_cast<float>(now.minute);
    const float s = static_cast<float>(now.second);
    if (analog) {
        // Whole seconds are the finest the device clock gives, so the seconds hand steps once a second.
        const float totalHours = h + m / 60.0f + s / 3600.0f;
        // Totals run past one turn, which is harmless: 3:30:00 gives 210 minutes, 1260 degrees,
        // the same pose as 180.
        const float totalMinutes = h * 60.0f + m + s / 60.0f;
        const float totalSeconds = h * 3600.0f + m * 60.0f + s;
        hours->transform().setLocalEulerAngles({0, 0, totalHours * 30.0f});
        minutes->transform().setLocalEulerAngles({0, 0, totalMinutes * 6.0f});
        seconds->transform().setLocalEulerAngles({0, 0, totalSeconds * 6.0f});
    } else {
        hours->transform().setLocalEulerAngles({0, 0, h * 30.0f});
        minutes->transform().setLocalEulerAngles({0, 0, m * 6.0f});
        seconds->transform().setLocalEulerAngles({0, 0, s * 6.0f});
    }
}
