// house_edge [--config FILE] [payout settings] [--hands N] [--ab-rounds N] [--solitaire-rounds N]
//            [--seconds-per-move S] [--threads N] [--markdown]
// What each game returns per coin staked under the payout tables the servers are given (their
// settings file, or the same options), beside the published figure for the same rules where
// there is one. The defaults are the full run (10^8 blackjack hands); pass smaller counts for a
// quick look. --markdown prints the README's economics table instead.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "house_edge.hpp"
#include "payout_settings.hpp"
#include "server_settings.hpp"

namespace {

// Published rule-variation effects on the player's expectation (per cent of the initial
// stake), from a single-deck base game (double on any two, stand on soft 17, one card to
// split aces, resplits, no surrender) at -0.02: six decks -0.53, no resplit -0.03, late
// surrender +0.06, no hole card (doubles and splits lost to a dealer blackjack) -0.11. A
// blackjack's payout moves it by what the payout differs from 3:2 times the blackjacks paid
// a hand; the tables' -2.32 for 1:1 counts a single deck's, a six-deck shoe pays one in 22
// hands (20 in 441: 1:1 -2.27, 6:5 -1.36).
double published_blackjack(const rules::BlackjackPayouts& p) {
    return -0.02 - 0.53 - 0.03 + 0.06 - 0.11 + 100.0 * 20 / 441 * (p.blackjack.value() - 1.5);
}
// Published: the side dealt first wins about 51.5 % of rounds; the usual table pays it 0.9:1.
constexpr double kPublishedFirstSide = 0.515;

struct Row {
    std::string game, what, figure, published;
};

std::string format(const char* f, double a, double b = 0) {
    char out[96];
    std::snprintf(out, sizeof out, f, a, b);
    return out;
}
std::string with_interval(const house_edge::Estimate& e) {
    return format("%.3f %% ± %.3f", 100 * e.mean, 100 * e.halfWidth);
}

void print_text(const std::vector<Row>& rows) {
    std::string game;
    for (const Row& r : rows) {
        if (r.game != game) std::printf("%s\n", (game = r.game).c_str());
        std::printf("  %-52s %-22s %s\n", r.what.c_str(), r.figure.c_str(), r.published.c_str());
    }
}

void print_markdown(const std::vector<Row>& rows) {
    std::printf("| game | what | measured | published for the same rules |\n|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %s | %s | %s |\n", r.game.c_str(), r.what.c_str(), r.figure.c_str(),
                    r.published.empty() ? "–" : r.published.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"house_edge: what each game returns per coin staked, on the games' own rules code"};
    std::uint64_t hands = 100'000'000, abRounds = 10'000'000;
    int solitaireRounds = 20'000, threads = 4;
    double secondsPerMove = 3;
    bool markdown = false;
    rules::Payouts payouts;
    ops::add_settings_file(cli, true);
    ops::add_payout_settings(cli, payouts, ops::kBlackjackPayouts | ops::kAndarBaharPayouts | ops::kSolitairePayouts);
    cli.add_option("--hands", hands, "blackjack hands")->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
    cli.add_option("--ab-rounds", abRounds, "Andar Bahar rounds dealt by the deal code")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
    cli.add_option("--solitaire-rounds", solitaireRounds, "solitaire rounds per draw count")
        ->check(CLI::Range(1, 10'000'000));
    cli.add_option("--seconds-per-move", secondsPerMove, "the solitaire player's pace")->check(CLI::Range(0.0, 60.0));
    cli.add_option("--threads", threads, "worker threads")->check(CLI::Range(1, 64));
    cli.add_flag("--markdown", markdown, "print the README's economics table");
    CLI11_PARSE(cli, argc, argv);

    std::vector<Row> rows;
    const std::string bjGame = "blackjack (blackjack pays " + rules::ratio_text(payouts.blackjack.blackjack) + ")";
    auto bj = house_edge::blackjack(hands, threads, payouts.blackjack);
    rows.push_back({bjGame, format("basic strategy, %.0f hands: net return per hand", static_cast<double>(bj.hands)),
                    with_interval(bj.returnPerHand), format("%.2f %%", published_blackjack(payouts.blackjack))});
    rows.push_back({bjGame, "hands surrendered", format("%.2f %%", 100 * bj.surrenderShare), ""});

    const rules::AndarBaharPayouts& abp = payouts.andarBahar;
    const std::string abGame = "Andar Bahar (Andar pays " + rules::ratio_text(abp.andar) + ", Bahar " +
                               rules::ratio_text(abp.bahar) + ")";
    double p = rules::andar_bahar_bahar_chance();
    auto ab = house_edge::andar_bahar(abRounds, threads);
    rules::AndarBaharReturns abr = rules::andar_bahar_returns(abp);
    rows.push_back({abGame, "Bahar (dealt first) wins, exactly", format("%.3f %%", 100 * p),
                    format("about %.1f %%", 100 * kPublishedFirstSide)});
    rows.push_back({abGame, format("... over %.0f rounds dealt by the deal code", static_cast<double>(ab.rounds)),
                    with_interval(ab.firstSideDealt), ""});
    rows.push_back({abGame, "return of a stake on Bahar", format("%.2f %%", 100 * abr.bahar),
                    format("usual table, 0.9:1: %.2f %%", 100 * 1.9 * p)});
    rows.push_back({abGame, "return of a stake on Andar", format("%.2f %%", 100 * abr.andar),
                    format("usual table, 1:1: %.2f %%", 100 * 2 * (1 - p))});
    rows.push_back({abGame, "return of stakes on both that pay alike", format("%.2f %%", 100 * abr.hedged), ""});

    const rules::SolitairePayouts& sp = payouts.solitaire;
    using house_edge::SolitairePlayer;
    struct Player {
        SolitairePlayer kind;
        const char* played;
    } players[] = {{SolitairePlayer::Hint, "by the hint"}, {SolitairePlayer::Search, "by a face-up search"}};
    for (int draw : {1, 3}) {
        const std::string game = format("solitaire draw-%.0f", draw) + " (a win pays " + rules::ratio_text(sp.win) +
                                 ", a minute " + rules::ratio_text(sp.minute) + ", the bonus " +
                                 rules::ratio_text(sp.bonus) + ")";
        for (const Player& pl : players) {
            auto s = house_edge::solitaire(pl.kind, draw, solitaireRounds, secondsPerMove, sp);
            rows.push_back({game, std::string("played ") + pl.played + format(", %.0f rounds: deals won", s.rounds),
                            format("%.2f %%", 100 * s.wonShare), ""});
            rows.push_back({game, "... returned per coin, no minute left", with_interval(s.returnNoTimeBonus),
                            "no published figure for these payouts"});
            rows.push_back({game, format("... returned per coin at %.1f s a move", secondsPerMove),
                            with_interval(s.returnPaced), ""});
        }
    }
    if (markdown)
        print_markdown(rows);
    else
        print_text(rows);
    return 0;
}
