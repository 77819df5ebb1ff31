// house_edge [--hands N] [--ab-rounds N] [--solitaire-rounds N] [--seconds-per-move S] [--threads N]
// What each game returns per coin staked, beside the published figure for the same rules where
// there is one. The defaults are the full run (10^8 blackjack hands); pass smaller counts for a
// quick look.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "house_edge.hpp"

namespace {

// Published rule-variation effects on the player's expectation (per cent of the initial
// stake), from a single-deck base game (double on any two, stand on soft 17, one card to
// split aces, no surrender) at -0.02: six decks -0.53, blackjack paid 1:1 -2.32, late
// surrender +0.06, no resplit -0.03, hitting split aces +0.13, no hole card (doubles and
// splits lost to a dealer blackjack) -0.11.
constexpr double kPublishedBlackjack = -0.02 - 0.53 - 2.32 + 0.06 - 0.03 + 0.13 - 0.11;
// Published: the side dealt first wins about 51.5 % of rounds; the usual table pays it 0.9:1.
constexpr double kPublishedFirstSide = 0.515;

void line(const char* what, double percent, double halfWidth, const char* published) {
    if (halfWidth > 0)
        std::printf("  %-44s %8.3f %% ± %.3f   %s\n", what, percent, halfWidth, published);
    else
        std::printf("  %-44s %8.3f %%          %s\n", what, percent, published);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"house_edge: what each game returns per coin staked, on the games' own rules code"};
    std::uint64_t hands = 100'000'000, abRounds = 1'000'000;
    int solitaireRounds = 20'000, threads = 4;
    double secondsPerMove = 3;
    cli.add_option("--hands", hands, "blackjack hands")->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
    cli.add_option("--ab-rounds", abRounds, "Andar Bahar rounds dealt by the deal code")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
    cli.add_option("--solitaire-rounds", solitaireRounds, "solitaire rounds per draw count")
        ->check(CLI::Range(1, 10'000'000));
    cli.add_option("--seconds-per-move", secondsPerMove, "the solitaire player's pace")->check(CLI::Range(0.0, 60.0));
    cli.add_option("--threads", threads, "worker threads")->check(CLI::Range(1, 64));
    CLI11_PARSE(cli, argc, argv);

    auto bj = house_edge::blackjack(hands, threads);
    std::printf("Blackjack, basic strategy, %llu hands (return per hand; house edge = minus it)\n",
                static_cast<unsigned long long>(bj.hands));
    char published[96];
    std::snprintf(published, sizeof published, "published for these rules: %.2f %%", kPublishedBlackjack);
    line("as the table settles it", 100 * bj.returnPerHand.mean, 100 * bj.returnPerHand.halfWidth, "");
    line("with late surrender (lost to a blackjack)", 100 * bj.lateSurrender.mean, 100 * bj.lateSurrender.halfWidth,
         published);
    std::printf("  hands surrendered: %.2f %%\n", 100 * bj.surrenderShare);

    auto ab = house_edge::andar_bahar(abRounds, threads);
    double p = ab.firstSideExact;
    std::printf("Andar Bahar, both sides paid 1:1 (return per coin staked)\n");
    std::snprintf(published, sizeof published, "published: it wins about %.1f %%", 100 * kPublishedFirstSide);
    line("Bahar (dealt first) wins, exactly", 100 * p, 0, published);
    char rounds[64];
    std::snprintf(rounds, sizeof rounds, "... over %llu dealt rounds", static_cast<unsigned long long>(ab.rounds));
    line(rounds, 100 * ab.firstSideDealt.mean, 100 * ab.firstSideDealt.halfWidth, "");
    std::snprintf(published, sizeof published, "usual table (0.9:1): %.2f %%", 100 * 1.9 * p);
    line("stake on Bahar", 100 * 2 * p, 0, published);
    std::snprintf(published, sizeof published, "usual table (1:1): %.2f %%", 100 * 2 * (1 - p));
    line("stake on Andar", 100 * 2 * (1 - p), 0, published);
    line("equal stakes on both", 100.0, 0, "");

    for (int draw : {1, 3}) {
        auto s = house_edge::greedy_solitaire(draw, solitaireRounds, secondsPerMove);
        std::printf("Solitaire draw-%d, played by the hint, %d rounds: %.2f %% won (return per coin staked)\n", draw,
                    s.rounds, 100 * s.wonShare);
        line("no minute left", 100 * s.returnNoTimeBonus.mean, 100 * s.returnNoTimeBonus.halfWidth,
             "no published figure for these payouts");
        char paced[64];
        std::snprintf(paced, sizeof paced, "at %.1f s a tap, time bonus paid", secondsPerMove);
        line(paced, 100 * s.returnPaced.mean, 100 * s.returnPaced.halfWidth, "");
    }
    return 0;
}
