#pragma once
// Solver work (the after-round verdict, the practice table's seed, the practice hint) done on
// a thread of its own so that no frame waits for it. The answer is handed over on the app's
// thread, from the runtime's pump; a headless runtime that settles each frame waits for it
// there, so scripted runs see it at once.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "rules/solitaire/solver.hpp"

namespace rt {
class Runtime;
}

class BackgroundSolve : public std::enable_shared_from_this<BackgroundSolve> {
public:
    /// The work: runs on the worker; should give up soon once `stop` turns true.
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    /// Starts `work`; `done` runs once on the app's thread after it, unless cancelled first.
    /// The runtime keeps the job until then.
    static std::shared_ptr<BackgroundSolve> start(rt::Runtime& rt, Work work, std::function<void()> done);

    /// The solver's verdict on `dealt`, handed to `done`.
    static std::shared_ptr<BackgroundSolve> verdict(rt::Runtime& rt, const solitaire::Table& dealt,
                                                    solitaire::SolverLimits limits,
                                                    std::function<void(const solitaire::Verdict&)> done);

    /// `done` will not run, and the work is told to stop.
    void cancel();
    ~BackgroundSolve();

    BackgroundSolve(const BackgroundSolve&) = delete;
    BackgroundSolve& operator=(const BackgroundSolve&) = delete;

private:
    BackgroundSolve(rt::Runtime& rt, std::function<void()> done) : rt_(rt), done_(std::move(done)) {}
    void pump(bool settle);

    rt::Runtime& rt_;
    std::weak_ptr<const int> runtimeAlive_;
    std::function<void()> done_;
    std::atomic<bool> stop_{false}, finished_{false};
    std::thread worker_;
};
