/*
 * Keeps a clock in whole microseconds and runs timers and one-off calls against it. Starting a
 * timer registers it with the scheduler; fireNext then picks the earliest entry from both lists,
 * moves the clock to its due time and runs it. Timers and calls draw their order numbers from one
 * shared counter, so ties between the two lists can be compared.
 */
#include "runtime/scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

std::int64_t ms_to_us(double ms) {
    return static_cast<std::int64_t>(std::llround(ms * 1000.0));
}

Timer::Timer(Scheduler& s, double delay_ms, int repeat_count)
    : delay(delay_ms), repeatCount(repeat_count), scheduler_(s), schedulerAlive_(s.lifetime()) {}

Timer::~Timer() {
    // The weak pointer is tested first because scheduler_ is a plain reference that dangles once
    // the scheduler is gone.
    if (!schedulerAlive_.expired()) scheduler_.remove(this);
}

void Timer::start() {
    if (running_ || schedulerAlive_.expired()) return;
    running_ = true;
    // At least 1 µs ahead: with a zero step a repeating timer would stay due at the same instant,
    // and a loop over fireNext would never get past it.
    due_us_ = scheduler_.nowUs() + std::max<std::int64_t>(1, ms_to_us(delay));
    seq_ = scheduler_.nextSeq();
    scheduler_.add(this);
}

void Timer::stop() {
    running_ = false;
    if (!schedulerAlive_.expired()) scheduler_.remove(this);
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::fire() {
    ++count_;
    bool last = repeatCount > 0 && count_ >= repeatCount;
    if (last) {
        // Removed before the listeners run, so a listener may start the timer again.
        stop();
    } else {
        // Counted from the previous due time, not the clock, so late firing adds no drift: 1000000
        // with a 50 ms delay gives 1050000.
        due_us_ += std::max<std::int64_t>(1, ms_to_us(delay));
        seq_ = scheduler_.nextSeq();
    }
    Event tick(TIMER);
    dispatchEvent(tick);
    if (last) {
        Event done(TIMER_COMPLETE);
        dispatchEvent(done);
    }
}

void Scheduler::add(Timer* t) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void Scheduler::remove(Timer* t) {
    std::erase(timers_, t);
}

std::uint64_t Scheduler::delayedCall(double ms, std::function<void()> fn) {
    std::uint64_t id = nextSeq();
    delayed_.push_back({id, now_us_ + std::max<std::int64_t>(0, ms_to_us(ms)), std::move(fn)});
    return id;
}

void Scheduler::cancel(std::uint64_t id) {
    std::erase_if(delayed_, [id](const Delayed& d) { return d.id == id; });
}

std::int64_t Scheduler::nextDueUs() const {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (auto* t : timers_) best = std::min(best, t->due_us_);
    for (auto& d : delayed_) best = std::min(best, d.due_us);
    return best;
}

bool Scheduler::fireNext(std::int64_t limit_us) {
    // Earliest due first; ties in the order they were scheduled.
    Timer* timer = nullptr;
    const Delayed* call = nullptr;
    std::int64_t due = std::numeric_limits<std::int64_t>::max();
    std::uint64_t seq = std::numeric_limits<std::uint64_t>::max();
    for (auto* t : timers_) {
        if (t->due_us_ < due || (t->due_us_ == due && t->seq_ < seq)) {
            due = t->due_us_;
            seq = t->seq_;
            timer = t;
        }
    }
    for (auto& d : delayed_) {
        if (d.due_us < due || (d.due_us == due && d.id < seq)) {
            due = d.due_us;
            seq = d.id;
            call = &d;
            timer = nullptr;
        }
    }
    if (due > limit_us) return false;
    setNow(due);
    if (timer) {
        timer->fire();
    } else if (call) {
        // Moved out and erased before the call, since fn may add or cancel calls and so shift the
        // vector that call points into.
        auto fn = std::move(const_cast<Delayed*>(call)->fn);
        cancel(call->id);
        fn();
    }
    return true;
}

}  // namespace rt
