#pragma once
// The simulated ad network: one worker thread answers each load request once its delay has passed.
// The worker touches nothing but this object's queues; answers wait in a locked queue until the
// main thread takes them (AdsSdk::pump), so no game code ever runs on the worker.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gw::ads {

class AdNetwork {
  public:
    using Clock = std::chrono::steady_clock;

    struct Answer {
        std::uint32_t ad = 0;     // the SDK's slot that asked
        std::uint32_t serial = 0; // which of that slot's loads this answers
        bool filled = false;      // decided when the request was made
    };

    AdNetwork();
    ~AdNetwork(); // stops the worker at once; requests still waiting are dropped unanswered
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    void request(Answer answer, Clock::duration delay);
    // Replaces `out` with every answer given since the last call, in the order they were given.
    void takeAnswers(std::vector<Answer>& out);
    // Blocks until no request is waiting for its answer; false if `timeout` passed first.
    bool waitUntilAnswered(Clock::duration timeout);

  private:
    struct Job {
        Clock::time_point due;
        std::uint64_t order; // equal due times answer in request order
        Answer answer;
    };
    static bool later(const Job& a, const Job& b);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;     // the worker: a new job or stop
    std::condition_variable answered_; // waiters: the last waiting job was answered
    std::vector<Job> jobs_;            // min-heap on (due, order)
    std::vector<Answer> answers_;
    std::uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    std::thread worker_; // last: starts once the members it uses exist
};

} // namespace gw::ads
