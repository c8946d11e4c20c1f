#include "platform/kits/ads/AdNetwork.h"

#include <algorithm>

namespace gw::ads {

AdNetwork::AdNetwork() {
    jobs_.reserve(16);
    answers_.reserve(16);
    worker_ = std::thread([this] { run(); });
}

AdNetwork::~AdNetwork() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool AdNetwork::later(const Job& a, const Job& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

void AdNetwork::request(Answer answer, Clock::duration delay) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{Clock::now() + delay, nextOrder_++, answer});
        std::push_heap(jobs_.begin(), jobs_.end(), later);
    }
    wake_.notify_one();
}

void AdNetwork::takeAnswers(std::vector<Answer>& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(answers_); // the emptied buffer goes back to the worker: no allocation in steady state
}

bool AdNetwork::waitUntilAnswered(Clock::duration timeout) {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, timeout, [this] { return jobs_.empty(); });
}

void AdNetwork::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const Clock::time_point due = jobs_.front().due;
        if (Clock::now() < due) {
            wake_.wait_until(lock, due); // an earlier job or stop wakes it sooner
            continue;
        }
        std::pop_heap(jobs_.begin(), jobs_.end(), later);
        answers_.push_back(jobs_.back().answer);
        jobs_.pop_back();
        if (jobs_.empty()) answered_.notify_all();
    }
}

} // namespace gw::ads
