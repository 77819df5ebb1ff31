#pragma once
// Whether each settled solitaire round's deal could have been won, worked out by the solver on
// a thread of its own, away from the requests: a short queue (a round that finds it full goes
// without a verdict, and says so in the log) and a bounded search for each deal.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "db.hpp"
#include "rules/solitaire/solver.hpp"

namespace web {

class DealVerdicts {
public:
    struct Options {
        solitaire::SolverLimits limits{500'000, std::chrono::milliseconds(1000)};
        std::size_t queue = 256;
    };
    DealVerdicts(Db& db, Options options);
    /// Finishes the deal in hand; the rounds still queued go without a verdict.
    ~DealVerdicts();
    DealVerdicts(const DealVerdicts&) = delete;
    DealVerdicts& operator=(const DealVerdicts&) = delete;

    /// Queues a settled round; false when the queue is full.
    bool submit(const std::string& roundId);
    /// Waits until every queued round has its verdict stored (tests).
    void drain();

    /// A player's settled solitaire rounds whose deal was winnable, and how many of them won.
    struct Tally {
        std::int64_t winnable = 0, wonWinnable = 0, notWinnable = 0;
    };
    static Tally tally(Db& db, std::int64_t player);

private:
    void run();
    void decide(const std::string& roundId);

    Db& db_;
    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::string> queue_;
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};

}  // namespace web
