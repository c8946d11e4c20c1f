#pragma once
// Device services the game calls: open a link, quit, local date and time.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class AppServices {
  public:
    // Only http:// and https:// links are handed to the system opener (no shell); anything else is
    // refused with a log line. Returns whether the link was accepted.
    bool openLink(std::string_view url);
    static bool isOpenableLink(std::string_view url);
    // Where accepted links go: the system opener in the window build; recorded only when headless.
    void setOpenSystemLinks(bool on) { openSystemLinks_ = on; }
    const std::vector<std::string>& openedLinks() const { return opened_; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void clearQuit() { quitRequested_ = false; }

    LocalDateTime now() const;
    // Tests pin the clock (the wall-clock behaviours read it every frame).
    void setClockOverride(std::function<LocalDateTime()> clock) { clockOverride_ = std::move(clock); }

  private:
    bool openSystemLinks_ = false;
    bool quitRequested_ = false;
    std::vector<std::string> opened_;
    std::function<LocalDateTime()> clockOverride_;
    // The wall clock read every frame changes once a second: the calendar is worked out once for each.
    mutable std::time_t readAt_ = -1;
    mutable LocalDateTime read_;
};

} // namespace gw
