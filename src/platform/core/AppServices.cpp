/*
 * Opens web links through the system opener and tells the local time. A link is checked, recorded
 * and logged before a process is started, and that last step is taken only when system links are
 * switched on. The time comes from the clock override when one is set, otherwise from a reading
 * kept for the current second.
 */
#include "platform/core/AppServices.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace gw {

bool AppServices::isOpenableLink(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        // A bare prefix is refused too, and the size check keeps url[i] below in range.
        if (url.size() <= prefix.size()) return false;
        // Only the link's side is lowered, so the prefixes must be written in lower case.
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false; // no spaces or control bytes
    return true;
}

bool AppServices::openLink(std::string_view url) {
    if (!isOpenableLink(url)) {
        Log::warning("refused to open link '" + std::string(url) + "': only http and https links open");
        return false;
    }
    opened_.emplace_back(url);
    Log::info("open link " + std::string(url));
    if (openSystemLinks_) {
        // Handed straight to the opener as one argument: no shell ever sees it.
        std::string arg(url);
        char opener[] = "xdg-open";
        char* argv[] = {opener, arg.data(), nullptr};
        pid_t pid = 0;
        // A failed start is only logged: the link was accepted and recorded, so the result stays
        // true.
        if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
            Log::warning("could not start the system link opener");
        else
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach(); // reap it, never a zombie
    }
    return true;
}

LocalDateTime AppServices::now() const {
    if (clockOverride_) return clockOverride_();
    const std::time_t t = std::time(nullptr);
    if (t != readAt_) {
        std::tm local{};
        localtime_r(&t, &local);
        // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        read_ = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour,        local.tm_min,     local.tm_sec};
        readAt_ = t;
    }
    return read_;
}

} // namespace gw
