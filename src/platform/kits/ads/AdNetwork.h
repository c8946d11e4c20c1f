#pragma once
// The simulated ad network: a worker thread answers every request (a load, or the end of a shown ad)
// as it comes in. Each answer carries a due time on the SDK's clock (the engine's real time, which a
// headless run simulates far faster than the wall clock), and the main thread takes an answer only
// once its due time has been reached (AdsSdk::pump). So what game code sees depends on that clock
// alone, never on how fast the worker or the wall clock ran. No game code ever runs on the worker.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gw::ads {

class AdNetwork {
  public:
    using WallClock = std::chrono::steady_clock;

    enum class AnswerKind : std::uint8_t {
        Load,    // a load of an ad: `filled` says whether it brought one
        ShowEnd, // a shown ad's time is up
    };
    struct Answer {
        AnswerKind kind = AnswerKind::Load;
        std::uint32_t ad = 0;     // the SDK's slot that asked
        std::uint32_t serial = 0; // which of that slot's loads (or which show) this answers
        bool filled = false;      // decided when the request was made
    };

    AdNetwork();
    ~AdNetwork(); // stops the worker at once; requests not yet taken are dropped
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // `due`: seconds on the SDK's clock when the answer may reach the game.
    void request(Answer answer, double due);
    // Replaces `out` with every answer due by `now`, in (due time, request) order. A request already
    // due that the worker has not answered yet is waited for, up to `patience`; false if it did not
    // answer in time (that answer is taken by a later call).
    bool takeDue(double now, std::vector<Answer>& out, WallClock::duration patience);
    // Blocks until the worker has answered every request made so far (the answers still wait for
    // their due time); false if `timeout` passed first.
    bool waitUntilAnswered(WallClock::duration timeout);

  private:
    struct Job {
        double due = 0;
        std::uint64_t order = 0; // equal due times answer in request order
        Answer answer;
    };
    static bool earlier(const Job& a, const Job& b);
    bool dueRequestWaiting(double now) const; // under the lock
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;     // the worker: a new request or stop
    std::condition_variable answered_; // waiters: the worker answered what it had
    std::vector<Job> requests_;        // not yet answered, in request order
    std::vector<Job> answers_;         // answered, not yet taken
    std::uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    std::thread worker_; // last: starts once the members it uses exist
};

} // namespace gw::ads
