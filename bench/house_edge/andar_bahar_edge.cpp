// Andar Bahar: how often the side dealt first (Bahar) wins over rounds dealt by the game's own
// seeded deal, to set beside the exact chance the payout tables are judged by.

#include <thread>
#include <vector>

#include "estimate.hpp"
#include "house_edge.hpp"
#include "rules/andar_bahar.hpp"

namespace house_edge {

AndarBaharFigures andar_bahar(std::uint64_t rounds, int threads) {
    namespace ab = rules::andar_bahar;
    AndarBaharFigures out;
    std::vector<Sums> sums(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::string seed = ab::new_seed();
            for (std::uint64_t n = static_cast<std::uint64_t>(t); n < rounds;
                 n += static_cast<std::uint64_t>(threads)) {
                ab::Deal d = ab::play_out(ab::round_deck(seed, static_cast<std::int64_t>(n / threads + 1)));
                sums[static_cast<std::size_t>(t)].add(d.winner() == ab::Side::Bahar ? 1.0 : 0.0);
            }
        });
    for (auto& w : workers) w.join();
    Sums all;
    for (const Sums& s : sums) all.add(s);
    out.rounds = all.n;
    out.firstSideDealt = all.estimate();
    return out;
}

}  // namespace house_edge
