// Andar Bahar: how often the side dealt first (Bahar) wins, exactly and over rounds dealt by the
// game's own seeded deal. Both sides pay even money, so a side returns twice its chance per coin
// and equal stakes on both return every coin.

#include <thread>
#include <vector>

#include "estimate.hpp"
#include "house_edge.hpp"
#include "rules/andar_bahar.hpp"

namespace house_edge {

namespace {
double choose3(int n) {
    return n < 3 ? 0 : static_cast<double>(n) * (n - 1) * (n - 2) / 6;
}
}  // namespace

AndarBaharFigures andar_bahar(std::uint64_t rounds, int threads) {
    namespace ab = rules::andar_bahar;
    AndarBaharFigures out;
    // After the joker, 51 cards hold 3 of its rank; the first of them lies at place k (0-based)
    // with chance C(50 − k, 2) / C(51, 3), and places 0, 2, 4 ... go to Bahar.
    for (int k = 0; k < 51; k += 2) out.firstSideExact += (choose3(51 - k) - choose3(50 - k)) / choose3(51);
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
