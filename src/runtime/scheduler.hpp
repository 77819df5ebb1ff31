#pragma once
// Time for the app: the clock, timers and delayed calls. The runtime advances it; headless
// tests advance it by hand, so every timer fires exactly when it would have.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/event.hpp"

namespace rt {

inline const std::string TIMER = "timer";
inline const std::string TIMER_COMPLETE = "timerComplete";

class Scheduler;

/// A repeating timer: fires TIMER every `delay` ms, and TIMER_COMPLETE after the last of
/// `repeatCount` ticks (0: repeats until stopped).
class Timer : public EventDispatcher {
public:
    Timer(Scheduler& s, double delay_ms, int repeat_count = 0);
    ~Timer() override;

    void start();
    void stop();
    /// Stops and sets the count back to zero.
    void reset();
    bool running() const { return running_; }
    int currentCount() const { return count_; }

    double delay;
    int repeatCount;

private:
    friend class Scheduler;
    void fire();
    Scheduler& scheduler_;
    std::weak_ptr<const int> schedulerAlive_;  // a timer may outlive its scheduler at shutdown
    bool running_ = false;
    int count_ = 0;
    std::int64_t due_us_ = 0;
    std::uint64_t seq_ = 0;
};

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Expires when the scheduler is destroyed, so objects that outlive it can tell.
    std::weak_ptr<const int> lifetime() const { return alive_; }

    /// Current time in microseconds since the runtime started.
    std::int64_t nowUs() const { return now_us_; }
    double nowMs() const { return now_us_ / 1000.0; }

    /// Calls `fn` once after `ms`; gives an id for cancel.
    std::uint64_t delayedCall(double ms, std::function<void()> fn);
    void cancel(std::uint64_t id);

    /// Earliest pending due time, or INT64_MAX when nothing is pending.
    std::int64_t nextDueUs() const;
    /// Fires the earliest item due at or before `limit_us` (moving the clock to its time).
    /// Returns false when none is due.
    bool fireNext(std::int64_t limit_us);
    /// Moves the clock forward without firing anything (never backwards).
    void setNow(std::int64_t us) {
        if (us > now_us_) now_us_ = us;
    }

private:
    friend class Timer;
    void add(Timer* t);
    void remove(Timer* t);
    std::uint64_t nextSeq() { return ++seq_; }

    struct Delayed {
        std::uint64_t id;
        std::int64_t due_us;
        std::function<void()> fn;
    };
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    std::int64_t now_us_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Timer*> timers_;
    std::vector<Delayed> delayed_;
};

std::int64_t ms_to_us(double ms);

}  // namespace rt
