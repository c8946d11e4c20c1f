#pragma once
// The running tweens, in a pool of reused records (no allocation per step once it has grown to the
// peak number of tweens). Engine-free: TweenSystem feeds it the frame's game and unscaled deltas and
// builds the typed targets (scale, fill amount) on top of its generic one.
//
// A tween moves a value from `from` to `to` over `duration` seconds after an optional delay, eased,
// on the game clock (stands still at time scale 0) or the unscaled one. A ping-pong tween goes there
// and back for ever and never completes. On completion the target gets exactly `to`, then the
// completion callback runs; it may start, change and cancel tweens. A tween started from a completion
// callback is credited the part of the step left after its predecessor ended, so chains keep the
// sum of their durations instead of losing a frame per link.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/kits/tween/Easing.h"
#include "platform/math/Vector.h"

namespace gw {

struct TweenId {
    std::uint32_t slot = 0; ///< 0: no tween
    std::uint32_t generation = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const TweenId&) const = default;
};

enum class TweenClock { Game, Unscaled };

class TweenPool;

// A started tween, to finish describing it (the pool steps it only at the next advance). Every setter
// is ignored once the tween has ended or was cancelled.
class Tween {
  public:
    Tween(TweenPool& pool, TweenId id) : pool_(&pool), id_(id) {}
    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    Tween& setPingPong();
    Tween& setUnscaledTime();
    Tween& setOnComplete(std::function<void()> callback);
    TweenId id() const { return id_; }

  private:
    TweenPool* pool_;
    TweenId id_;
};

class TweenPool {
  public:
    // Writes the tween's current value; returns false once its target is gone, which ends the tween
    // without completing it.
    using Apply = std::function<bool(Vec3 value)>;

    TweenPool();

    // `owner` is the object the tween belongs to for cancelAll (empty: none). A negative duration is
    // reported and taken as 0 (the tween completes at the next step).
    Tween start(HandleId owner, Vec3 from, Vec3 to, float duration, Apply apply);

    bool cancel(TweenId id);       ///< false when it had already ended
    int cancelAll(HandleId owner); ///< how many were cancelled; their callbacks do not run
    bool isActive(TweenId id) const;
    int activeCount() const { return active_; }

    void advance(float gameDelta, float unscaledDelta);

  private:
    friend class Tween;
    struct Record {
        std::uint32_t generation = 1;
        bool active = false;
        std::uint64_t bornInStep = 0;
        HandleId owner;
        Vec3 from, to;
        float duration = 0, delay = 0, elapsed = 0;
        Ease ease = kDefaultEase;
        TweenClock clock = TweenClock::Game;
        bool pingPong = false;
        bool creditPending = false; // resolved at the first step, once the clock is known
        TweenClock creditClock = TweenClock::Game;
        float credit = 0;
        Apply apply;
        std::function<void()> onComplete;
    };
    Record* find(TweenId id);
    const Record* find(TweenId id) const;
    void release(std::uint32_t index);

    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
    int active_ = 0;
    std::uint64_t step_ = 0;
    bool advancing_ = false;
    // Set while a completion callback runs: what is left of the step after that tween ended.
    bool inCompletion_ = false;
    TweenClock completionClock_ = TweenClock::Game;
    float completionLeftover_ = 0;
};

} // namespace gw
