/*
 * Moves jobs from a request list to an answer list through a worker thread, with one mutex
 * guarding both. request() queues a job and wakes the worker, which moves across all it finds and
 * signals the waiters. The worker ignores due times; takeDue() holds answers back until the
 * caller's clock reaches them.
 */
#include "platform/kits/ads/AdNetwork.h"

#include <algorithm>

namespace gw::ads {

AdNetwork::AdNetwork() {
    requests_.reserve(16);
    answers_.reserve(16);
    worker_ = std::thread([this] { run(); });
}

AdNetwork::~AdNetwork() {
    {
        // Set under the lock, so the worker cannot miss it between testing the flag and starting
        // to wait.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool AdNetwork::earlier(const Job& a, const Job& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
}

void AdNetwork::request(Answer answer, double due) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(Job{due, nextOrder_++, answer});
    }
    wake_.notify_one();
}

bool AdNetwork::dueRequestWaiting(double now) const {
    return std::any_of(requests_.begin(), requests_.end(), [now](const Job& j) { return j.due <= now; });
}

bool AdNetwork::takeDue(double now, std::vector<Answer>& out, WallClock::duration patience) {
    out.clear();
    std::unique_lock lock(mutex_);
    // Waiting releases the mutex, which lets the worker in. After a timeout, due answers already
    // in are still handed over.
    const bool inTime = answered_.wait_for(lock, patience, [&] { return !dueRequestWaiting(now); });
    // Due answers to the front in their order; the rest stay. Sorting in place allocates nothing.
    const auto firstLater =
        std::partition(answers_.begin(), answers_.end(), [now](const Job& j) { return j.due <= now; });
    std::sort(answers_.begin(), firstLater, earlier);
    for (auto it = answers_.begin(); it != firstLater; ++it)
        out.push_back(it->answer);
    answers_.erase(answers_.begin(), firstLater);
    return inTime;
}

bool AdNetwork::waitUntilAnswered(WallClock::duration timeout) {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, timeout, [this] { return requests_.empty(); });
}

void AdNetwork::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (requests_.empty()) {
            // A wake-up may be spurious, so the loop tests both conditions again.
            wake_.wait(lock);
            continue;
        }
        answers_.insert(answers_.end(), requests_.begin(), requests_.end());
        requests_.clear();
        answered_.notify_all();
    }
}

} // namespace gw::ads
