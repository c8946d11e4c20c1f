/*
 * Runs the same callable on extra threads and on the calling one, then joins them all.
 */
#include "platform/core/Workers.h"

#include <system_error>
#include <thread>
#include <vector>

namespace gw {

void shareOut(int workers, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    // Starts at 1 to count the caller: 4 workers mean 3 new threads.
    for (int i = 1; i < workers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads: this one does the rest
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace gw
