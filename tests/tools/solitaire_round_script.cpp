// solitaire_round_script SEED DRAW [auto]: the script lines that win the round the web host
// deals for SEED (draw 1 or 3), tapping each card on its top strip; with "auto", up to the
// auto-complete offer, which it accepts. A star card's bonus game gets a pick on its first slot.

#include <cstdlib>
#include <iostream>

#include "rules/solitaire/round_random.hpp"
#include "support/solitaire_solver.hpp"

using namespace solitaire;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: solitaire_round_script SEED DRAW [auto]\n";
        return 2;
    }
    std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    int draw = std::atoi(argv[2]);
    bool untilAuto = argc > 3 && std::string(argv[3]) == "auto";
    RoundRandom random(seed);
    Table t(draw);
    t.dealFrom([&random] { return random.next(); });
    auto steps = solver::solve(t, untilAuto);
    if (!steps) {
        std::cerr << "no win found for seed " << seed << "\n";
        return 1;
    }
    for (const auto& s : *steps) {
        if (s.kind == solver::Step::Kind::Stock) {
            t.tapStock();
            std::cout << "tap getMore_mc\nwait 0.6\n";
        } else {
            MoveOutcome m = t.move(s.list, s.index, s.to);
            std::cout << "tap " << s.card.type() << " 28 6\nwait 0.4\n";
            if (m.exposedStar) std::cout << "# the star card: a bonus game\ntap close0_mc\nwait 3.5\n";
        }
        if (t.autoCompleteReady()) std::cout << (untilAuto ? "tap autocomplete_mc.yes_mc\n" : "tap autocomplete_mc.no_mc\n");
    }
    if (untilAuto && !t.autoCompleteReady()) {
        std::cerr << "seed " << seed << " is won outright, without the offer\n";
        return 1;
    }
    std::cerr << steps->size() << " taps\n";
    return 0;
}
