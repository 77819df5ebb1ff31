#pragma once
// The solver's verdict on a deal, worked out on a thread of its own so that no frame waits
// for it. The answer is handed over on the app's thread, from the runtime's pump; a headless
// runtime that settles each frame waits for it there, so scripted runs see it at once.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "rules/solitaire/solver.hpp"

namespace rt {
class Runtime;
}

class BackgroundVerdict : public std::enable_shared_from_this<BackgroundVerdict> {
public:
    using Done = std::function<void(const solitaire::Verdict&)>;

    /// Starts solving `dealt`; `done` runs once on the app's thread unless cancelled first.
    /// The runtime keeps the job until then.
    static std::shared_ptr<BackgroundVerdict> start(rt::Runtime& rt, const solitaire::Table& dealt,
                                                    solitaire::SolverLimits limits, Done done);
    /// `done` will not run, and the search gives up at its next look at the clock.
    void cancel();
    ~BackgroundVerdict();

    BackgroundVerdict(const BackgroundVerdict&) = delete;
    BackgroundVerdict& operator=(const BackgroundVerdict&) = delete;

private:
    BackgroundVerdict(rt::Runtime& rt, Done done) : rt_(rt), done_(std::move(done)) {}
    void pump(bool settle);

    rt::Runtime& rt_;
    std::weak_ptr<const int> runtimeAlive_;
    Done done_;
    std::atomic<bool> stop_{false}, finished_{false};
    solitaire::Verdict verdict_;  ///< written by the worker before `finished_`
    std::thread worker_;
};
