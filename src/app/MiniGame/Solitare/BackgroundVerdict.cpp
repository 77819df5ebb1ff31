#include "MiniGame/Solitare/BackgroundVerdict.hpp"

#include "runtime/runtime.hpp"

std::shared_ptr<BackgroundVerdict> BackgroundVerdict::start(rt::Runtime& rt, const solitaire::Table& dealt,
                                                            solitaire::SolverLimits limits, Done done) {
    std::shared_ptr<BackgroundVerdict> job(new BackgroundVerdict(rt, std::move(done)));
    job->runtimeAlive_ = rt.lifetime();
    limits.stop = &job->stop_;
    job->worker_ = std::thread([raw = job.get(), dealt, limits] {
        raw->verdict_ = solitaire::Solver(limits).solve(dealt);
        raw->finished_.store(true, std::memory_order_release);
    });
    rt.addPump(job.get(), [job](bool settle) { job->pump(settle); });
    return job;
}

void BackgroundVerdict::pump(bool settle) {
    if (!settle && !finished_.load(std::memory_order_acquire)) return;
    if (worker_.joinable()) worker_.join();
    auto self = shared_from_this();  // removing the pump drops the runtime's hold on the job
    rt_.removePump(this);
    if (Done done = std::move(done_)) done(verdict_);
}

void BackgroundVerdict::cancel() {
    done_ = nullptr;
    stop_.store(true, std::memory_order_relaxed);
    if (!runtimeAlive_.expired()) rt_.removePump(this);
}

BackgroundVerdict::~BackgroundVerdict() {
    stop_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}
