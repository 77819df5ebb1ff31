// The solver over seeded deals of each variant: how many it decides and how many are winnable,
// its median and slowest times, the process's peak memory, and for comparison how often a
// simple greedy player (the idle hint's move, taken every time) wins the same deals.
//
//   solver_bench [--deals N] [--states N] [--ms N] [--first-seed N]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    int deals = 10000;
    std::uint64_t firstSeed = 1;
    SolverLimits limits;
    limits.maxStates = 500'000;
    limits.maxTime = std::chrono::milliseconds(300);
    for (int i = 1; i + 1 < argc; i += 2) {
        long long v = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--deals")) deals = static_cast<int>(v);
        if (!std::strcmp(argv[i], "--states")) limits.maxStates = static_cast<std::size_t>(v);
        if (!std::strcmp(argv[i], "--ms")) limits.maxTime = std::chrono::milliseconds(v);
        if (!std::strcmp(argv[i], "--first-seed")) firstSeed = static_cast<std::uint64_t>(v);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("solver: %d deals a variant from seed %llu, at most %zu positions and %lld ms a deal\n", deals,
                static_cast<unsigned long long>(firstSeed), limits.maxStates,
                static_cast<long long>(limits.maxTime.count()));
    Solver solver(limits);
    for (int draw : {1, 3}) {
        int winnable = 0, dead = 0, greedy = 0;
        std::vector<double> ms;
        for (int d = 0; d < deals; ++d) {
            Table t = deal_of(firstSeed + static_cast<std::uint64_t>(d), draw);
            auto t0 = std::chrono::steady_clock::now();
            Verdict v = solver.solve(t);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (v.kind == Verdict::Kind::Winnable) ++winnable;
            if (v.kind == Verdict::Kind::NotWinnable) ++dead;
            if (greedy_wins(t)) ++greedy;
        }
        double n = deals;
        std::printf("draw-%d: decided %.1f %% (winnable %.1f %%, not winnable %.1f %%, undecided %.1f %%)\n", draw,
                    100.0 * (winnable + dead) / n, 100.0 * winnable / n, 100.0 * dead / n,
                    100.0 * (deals - winnable - dead) / n);
        std::printf("draw-%d: time median %.2f ms, p99 %.1f ms, max %.1f ms; greedy player wins %.1f %%\n", draw,
                    at(ms, 0.5), at(ms, 0.99), at(ms, 1.0), 100.0 * greedy / n);
    }
    std::printf("peak memory %.1f MB\n", peak_mb());
    return 0;
}
