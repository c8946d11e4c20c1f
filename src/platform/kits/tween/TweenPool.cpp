/*
 * Runs tweens in reusable slots addressed by slot and generation. start fills a free slot and
 * returns a Tween whose setters look the record up again by id, so a stale id does nothing.
 * advance then steps each active record on its chosen clock, applies the eased value, and on
 * completion frees the slot before running the callback. Callbacks may start or cancel tweens,
 * which is why the step number, the fixed loop end and the completion fields exist.
 */
#include "platform/kits/tween/TweenPool.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace gw {

namespace {
constexpr std::size_t kInitialCapacity = 64;
}

Tween& Tween::setEase(Ease ease) {
    if (auto* r = pool_->find(id_)) r->ease = ease;
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    if (auto* r = pool_->find(id_)) {
        // Written as a negated test so that NaN is caught as well as negative values.
        if (!(seconds >= 0)) {
            Log::error("Tween: delay " + std::to_string(seconds) + " must be >= 0; using 0");
            seconds = 0;
        }
        r->delay = seconds;
    }
    return *this;
}
Tween& Tween::setPingPong() {
    if (auto* r = pool_->find(id_)) r->pingPong = true;
    return *this;
}
Tween& Tween::setUnscaledTime() {
    if (auto* r = pool_->find(id_)) r->clock = TweenClock::Unscaled;
    return *this;
}
Tween& Tween::setOnComplete(std::function<void()> callback) {
    if (auto* r = pool_->find(id_)) r->onComplete = std::move(callback);
    return *this;
}

TweenPool::TweenPool() {
    records_.reserve(kInitialCapacity);
    free_.reserve(kInitialCapacity);
}

Tween TweenPool::start(HandleId owner, Vec3 from, Vec3 to, float duration, Apply apply) {
    if (!(duration >= 0)) {
        Log::error("Tween: duration " + std::to_string(duration) + " must be >= 0; using 0");
        duration = 0;
    }
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = std::uint32_t(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    // The generation survives the reset; starting it over would let ids from the slot's earlier
    // tweens match again.
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.active = true;
    // Records started during a step wait for the next one, wherever their slot lies.
    r.bornInStep = advancing_ ? step_ : step_ - 1;
    r.owner = owner;
    r.from = from;
    r.to = to;
    r.duration = duration;
    r.apply = std::move(apply);
    if (inCompletion_) {
        // The credit waits for the first step because setUnscaledTime can still change the clock
        // after start returns.
        r.creditPending = true;
        r.creditClock = completionClock_;
        r.credit = completionLeftover_;
    }
    ++active_;
    // Slots in ids count from 1, since 0 means no tween.
    return Tween(*this, {index + 1, generation});
}

TweenPool::Record* TweenPool::find(TweenId id) { return const_cast<Record*>(std::as_const(*this).find(id)); }

const TweenPool::Record* TweenPool::find(TweenId id) const {
    if (id.slot == 0 || id.slot > records_.size()) return nullptr;
    const Record& r = records_[id.slot - 1];
    return r.active && r.generation == id.generation ? &r : nullptr;
}

void TweenPool::release(std::uint32_t index) {
    Record& r = records_[index];
    r.active = false;
    // Makes every id handed out for this slot stale before it is reused. Clearing the callbacks
    // below also drops whatever they captured.
    ++r.generation;
    r.apply = nullptr;
    r.onComplete = nullptr;
    free_.push_back(index);
    --active_;
}

bool TweenPool::isActive(TweenId id) const { return find(id) != nullptr; }

bool TweenPool::cancel(TweenId id) {
    if (!find(id)) return false;
    release(id.slot - 1);
    return true;
}

int TweenPool::cancelAll(HandleId owner) {
    // Tweens without an owner hold the empty id, so an empty argument must not match them all.
    if (owner == HandleId{}) return 0;
    int cancelled = 0;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].active && records_[i].owner == owner) {
            release(i);
            ++cancelled;
        }
    }
    return cancelled;
}

void TweenPool::advance(float gameDelta, float unscaledDelta) {
    if (advancing_) {
        Log::error("TweenPool: advance called from inside a tween callback; ignored");
        return;
    }
    advancing_ = true;
    ++step_;
    // Fixed before the loop, so records appended by callbacks are not visited. Reused slots below
    // this end are caught by bornInStep instead.
    const std::size_t end = records_.size();
    for (std::uint32_t i = 0; i < end; ++i) {
        Record& r = records_[i];
        if (!r.active || r.bornInStep == step_) continue;
        if (r.creditPending) {
            // Time left on one clock means nothing on the other, so it counts only when both
            // match. If a 0.1 s tween ends at 0.12, its successor begins the next step with 0.02
            // already elapsed.
            if (r.clock == r.creditClock) r.elapsed += r.credit;
            r.creditPending = false;
        }
        r.elapsed += r.clock == TweenClock::Game ? gameDelta : unscaledDelta;
        const float t = r.elapsed - r.delay;
        if (t < 0) continue;

        // A zero duration skips this branch, where it would divide by zero, and finishes like a
        // plain tween.
        if (r.pingPong && r.duration > 0) {
            // Keep the clock inside one round trip so it never loses precision.
            const float round = 2 * r.duration;
            const float inRound = std::fmod(t, round);
            r.elapsed = r.delay + inRound;
            // With a duration of 2, t = 5 wraps to 1 and gives 0.5 on the way out; t = 3 gives 2 -
            // 1.5 = 0.5 on the way back.
            const float leg = inRound < r.duration ? inRound / r.duration : 2 - inRound / r.duration;
            if (!r.apply(lerpUnclamped(r.from, r.to, evaluateEase(r.ease, leg)))) release(i);
            continue;
        }
        // A zero duration never gets in here, as t is at least 0, so the division is by a positive
        // number.
        if (t < r.duration) {
            if (!r.apply(lerpUnclamped(r.from, r.to, evaluateEase(r.ease, t / r.duration)))) release(i);
            continue;
        }

        const bool alive = r.apply(r.to);
        // Moved out along with the clock and leftover because release clears the record. The slot
        // is already free when the callback runs, so the finished tween no longer counts as active
        // there.
        auto onComplete = std::move(r.onComplete);
        const TweenClock clock = r.clock;
        const float leftover = t - r.duration;
        release(i); // `r` may move from here on: callbacks can grow the pool
        if (!alive || !onComplete) continue;
        inCompletion_ = true;
        completionClock_ = clock;
        completionLeftover_ = leftover;
        try {
            onComplete();
        } catch (const std::exception& e) {
            // Only this callback ends (a missing reference, say); the other tweens go on.
            Log::error(std::string("Tween: completion callback failed: ") + e.what());
        }
        inCompletion_ = false;
    }
    advancing_ = false;
}

} // namespace gw
