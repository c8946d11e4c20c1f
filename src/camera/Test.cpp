/*
 * Runs four counters from separate time sources and prints them side by side. Enabling starts a
 * thread for the first and schedules the named call for the second; update() advances the other
 * two. Disabling stops and joins the thread.
 */
#include "camera/Test.h"

#include <charconv>
#include <chrono>

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"

Test::Test() { exposeCall("Increm1", &Test::Increm1); }

void Test::onEnable() {
    mThread = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(sleepMutex_);
        while (!stop.stop_requested()) {
            mVal0.fetch_add(1, std::memory_order_relaxed);
            // The predicate is always false, so the wait ends only on timeout or a stop request,
            // which keeps the join in onDisable() short.
            sleepWake_.wait_for(lock, stop, std::chrono::milliseconds(1000), [] { return false; });
        }
    });
    invokeRepeating("Increm1", 0.001f, 1.0f);
}

void Test::onDisable() {
    if (!mThread.joinable()) return;
    mThread.request_stop();
    mThread.join();
    mThread = std::jthread();
}

void Test::Increm1() { ++mVal1; }

void Test::update() {
    const float now = static_cast<float>(gw::gameTime().time);
    if (now > mNext) {
        // Counts from now, not from the old deadline, so frame lateness adds up: a step at 5.02
        // waits until after 6.02.
        mNext = now + 1;
        ++mVal2;
    }
    const std::int64_t t = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    if (mNext2 < t) {
        mNext2 = t + 1000;
        ++mVal3;
    }
}

void Test::onGUI() {
    // Formatted into a stack buffer: the label allocates nothing per pass.
    char text[64];
    // Four values of at most 11 characters plus three spaces need 47 of the 64 bytes.
    char* end = text + sizeof(text);
    char* p = std::to_chars(text, end, mVal0.load(std::memory_order_relaxed)).ptr;
    for (std::int32_t value : {mVal1, mVal2, mVal3}) {
        *p++ = ' ';
        p = std::to_chars(p, end, value).ptr;
    }
    gw::Gui::layoutLabel(std::string_view(text, static_cast<std::size_t>(p - text)));
}
