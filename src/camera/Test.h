#pragma once
// Diagnostic counters that each advance once a second by a different clock (a sleeping thread, a
// repeating named call, game time, the wall clock), shown in one label so their drift is visible.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/core/Behaviour.h"

class Test : public gw::Behaviour {
  public:
    Test();
    const char* typeName() const override { return "Test"; }
    void update() override;
    void onGUI() override;
    void Increm1();
    bool threadRunning() const { return mThread.joinable(); }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    // A single 32-bit counter written by the thread and read for the label: atomic, no lock.
    std::atomic<std::int32_t> mVal0{0};
    std::int32_t mVal1 = 0;
    std::int32_t mVal2 = 0;
    std::int32_t mVal3 = 0;
    float mNext = 0;
    std::int64_t mNext2 = 0;
    // The thread's sleep, cut short when it is asked to stop. Declared before the thread, which must
    // end first.
    std::mutex sleepMutex_;
    std::condition_variable_any sleepWake_;
    std::jthread mThread;
};
