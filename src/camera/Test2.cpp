/*
 * Registers a click handler under its name and logs a fixed line per call.
 */
#include "camera/Test2.h"

#include "platform/core/Log.h"

Test2::Test2() { exposeCall("OnClick", &Test2::OnClick); }

void Test2::OnClick() { gw::Log::info("Click"); }
