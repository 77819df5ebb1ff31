// The solver over seeded deals of each variant: how many it decides and how many are winnable,
// its median and slowest times, the process's peak memory, and for comparison how often a
// simple greedy player (the idle hint's move, taken every time) wins the same deals.
//
//   solver_bench [--deals N] [--states N] [--ms N] [--first-seed N] [--threads N] [--list 1]
//                [--seed-list FILE] [--draw 1|3]
//
// --list 1 prints each deal's verdict and positions searched ("draw seed verdict states"), to
// compare two builds of the solver deal by deal. --seed-list reads such lines (or "draw seed"
// alone) and solves only the deals named there, to try a change on the hard deals of a run.
// --draw takes one variant only (the two can then run side by side). The budget is 3,500,000
// positions a deal (one search holds about 53 MB at its peak: eight at once peaked at 407 MB),
// with 30 s of wall time as a safety only.
//
// Times are the solving thread's CPU time (the machine is shared: wall time would measure the
// neighbours); with several threads the deals are shared out and the peak memory is that of
// all of them at once.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/solver_uses.hpp"

namespace {

using namespace solitaire;

/// Plays the hint's move until the table is won or a whole pass of the talon brings nothing.
bool greedy_wins(Table t) {
    int idleTaps = 0;
    for (int step = 0; step < 5000; ++step) {
        if (t.allFoundationsFull()) return true;
        if (t.autoCompleteReady()) return true;
        Hint h = find_hint(t);
        if (h.kind == Hint::Kind::None) return false;
        if (h.kind == Hint::Kind::Card) {
            t.move(h.list, h.index, t.bestMove(h.list, h.index));
            idleTaps = 0;
            continue;
        }
        // Only stock taps since the last move: a whole round of the talon found nothing new.
        int talon = static_cast<int>(t.list(kStock).size() + t.list(kWaste).size());
        if (++idleTaps > talon / t.drawCount() + 2) return false;
        t.tapStock();
    }
    return false;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Outcome {
    Verdict::Kind kind = Verdict::Kind::Undecided;
    std::size_t states = 0;
    double ms = 0;
    bool greedyWon = false;
};

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double at(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    int deals = 10000, threads = 1, onlyDraw = 0;
    bool list = false;
    std::map<int, std::vector<std::uint64_t>> named;  // --seed-list: the seeds of each variant
    std::uint64_t firstSeed = 1;
    SolverLimits limits;
    limits.maxStates = 3'500'000;
    limits.maxTime = std::chrono::milliseconds(30'000);  // a safety: the positions bound it
    for (int i = 1; i + 1 < argc; i += 2) {
        long long v = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--deals")) deals = static_cast<int>(v);
        if (!std::strcmp(argv[i], "--states")) limits.maxStates = static_cast<std::size_t>(v);
        if (!std::strcmp(argv[i], "--ms")) limits.maxTime = std::chrono::milliseconds(v);
        if (!std::strcmp(argv[i], "--first-seed")) firstSeed = static_cast<std::uint64_t>(v);
        if (!std::strcmp(argv[i], "--threads")) threads = std::max(1, static_cast<int>(v));
        if (!std::strcmp(argv[i], "--list")) list = v != 0;
        if (!std::strcmp(argv[i], "--draw")) onlyDraw = static_cast<int>(v);
        if (!std::strcmp(argv[i], "--seed-list")) {
            std::ifstream in(argv[i + 1]);
            int draw = 0;
            std::uint64_t seed = 0;
            for (std::string rest; in >> draw >> seed; std::getline(in, rest)) named[draw].push_back(seed);
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string which = named.empty() ? std::to_string(deals) + " deals a variant from seed " + std::to_string(firstSeed)
                                      : "the deals of the seed list";
    std::printf("solver: %s, at most %zu positions and %lld ms a deal, %d thread(s)\n", which.c_str(),
                limits.maxStates, static_cast<long long>(limits.maxTime.count()), threads);
    Solver solver(limits);
    for (int draw : {1, 3}) {
        if (onlyDraw && draw != onlyDraw) continue;
        std::vector<std::uint64_t> seeds;
        if (!named.empty())
            seeds = named[draw];
        else
            for (int d = 0; d < deals; ++d) seeds.push_back(firstSeed + static_cast<std::uint64_t>(d));
        if (seeds.empty()) continue;
        deals = static_cast<int>(seeds.size());
        std::vector<Outcome> out(seeds.size());
        std::vector<std::thread> pool;
        for (int w = 0; w < threads; ++w)
            pool.emplace_back([&, w] {
                for (int d = w; d < deals; d += threads) {
                    Table t = deal_of(seeds[static_cast<std::size_t>(d)], draw);
                    Outcome& o = out[static_cast<std::size_t>(d)];
                    double t0 = thread_cpu_ms();
                    Verdict v = solver.solve(t);
                    o.kind = v.kind;
                    o.states = v.states;
                    o.ms = thread_cpu_ms() - t0;
                    o.greedyWon = greedy_wins(t);
                }
            });
        for (auto& p : pool) p.join();
        int winnable = 0, dead = 0, greedy = 0;
        std::vector<double> ms;
        for (std::size_t d = 0; d < out.size(); ++d) {
            const Outcome& o = out[d];
            if (list)
                std::printf("%d %llu %s %zu\n", draw, static_cast<unsigned long long>(seeds[d]), verdict_name(o.kind),
                            o.states);
            ms.push_back(o.ms);
            winnable += o.kind == Verdict::Kind::Winnable;
            dead += o.kind == Verdict::Kind::NotWinnable;
            greedy += o.greedyWon;
        }
        double n = deals;
        std::printf("draw-%d: decided %.1f %% (winnable %.1f %%, not winnable %.1f %%, undecided %.1f %%)\n", draw,
                    100.0 * (winnable + dead) / n, 100.0 * winnable / n, 100.0 * dead / n,
                    100.0 * (deals - winnable - dead) / n);
        std::printf("draw-%d: CPU time median %.2f ms, p99 %.1f ms, max %.1f ms; greedy player wins %.1f %%\n", draw,
                    at(ms, 0.5), at(ms, 0.99), at(ms, 1.0), 100.0 * greedy / n);
    }
    std::printf("peak memory %.1f MB\n", peak_mb());
    return 0;
}
