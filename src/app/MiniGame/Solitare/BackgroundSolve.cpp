#include "MiniGame/Solitare/BackgroundSolve.hpp"

#include "runtime/runtime.hpp"

std::shared_ptr<BackgroundSolve> BackgroundSolve::start(rt::Runtime& rt, Work work, std::function<void()> done) {
    std::shared_ptr<BackgroundSolve> job(new BackgroundSolve(rt, std::move(done)));
    job->runtimeAlive_ = rt.lifetime();
    job->worker_ = std::thread([raw = job.get(), work = std::move(work)] {
        work(raw->stop_);
        raw->finished_.store(true, std::memory_order_release);
    });
    rt.addPump(job.get(), [job](bool settle) { job->pump(settle); });
    return job;
}

std::shared_ptr<BackgroundSolve> BackgroundSolve::verdict(rt::Runtime& rt, const solitaire::Table& dealt,
                                                          solitaire::SolverLimits limits,
                                                          std::function<void(const solitaire::Verdict&)> done) {
    // Written by the worker before the job counts as finished, read on the app's thread after.
    auto answer = std::make_shared<solitaire::Verdict>();
    return start(
        rt,
        [answer, dealt, limits](const std::atomic<bool>& stop) mutable {
            limits.stop = &stop;
            *answer = solitaire::Solver(limits).solve(dealt);
        },
        [answer, done = std::move(done)] { done(*answer); });
}

void BackgroundSolve::pump(bool settle) {
    if (!settle && !finished_.load(std::memory_order_acquire)) return;
    if (worker_.joinable()) worker_.join();
    auto self = shared_from_this();  // removing the pump drops the runtime's hold on the job
    rt_.removePump(this);
    if (std::function<void()> done = std::move(done_)) done();
}

void BackgroundSolve::cancel() {
    done_ = nullptr;
    stop_.store(true, std::memory_order_relaxed);
    if (!runtimeAlive_.expired()) rt_.removePump(this);
}

BackgroundSolve::~BackgroundSolve() {
    stop_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}
