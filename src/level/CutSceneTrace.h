#pragma once
// Trace lines for the cut scenes and fades: one test of a flag when the trace is off.
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Trace.h"

inline void traceShotStarted(const gw::Object& shot) {
    if (gw::Trace::on()) gw::Trace::event("cut scene shot started", {{"shot", shot.name()}});
}

inline void traceShotEnded(const gw::Object& shot) {
    if (gw::Trace::on()) gw::Trace::event("cut scene shot ended", {{"shot", shot.name()}});
}
