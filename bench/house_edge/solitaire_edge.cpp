// Solitaire for coins, played by someone who always does what the hint shows: a tap on the
// hinted card (its best move), or on the stock; a bonus game gets its pick and an offered
// auto-complete is taken. The round ends when every card is home, or when the hints go round
// in a circle (the clock then runs out). The move log is settled as the web host settles it:
// replayed, then paid by the house's payout rule.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "estimate.hpp"
#include "house_edge.hpp"
#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/round.hpp"

namespace house_edge {

namespace {

std::string position(const solitaire::Table& t) {
    std::string k;
    for (int id = 0; id < solitaire::kListCount; ++id) {
        for (const auto& c : t.list(id)) k += {static_cast<char>(c.suit * 16 + c.rank), c.faceUp ? 'u' : 'd'};
        k += '|';
    }
    return k;
}

/// One round played by the hint, and how many taps it took.
solitaire::Round play_by_hint(std::uint64_t seed, int drawCount, int& taps) {
    solitaire::Round round(seed, drawCount);
    std::unordered_set<std::string> seen;
    taps = 0;
    while (!round.over() && seen.insert(position(round.table())).second) {
        if (round.autoComplete()) break;
        solitaire::Hint h = solitaire::find_hint(round.table());
        ++taps;
        if (h.kind == solitaire::Hint::Kind::Stock || h.kind == solitaire::Hint::Kind::Recycle) {
            round.tapStock();
            continue;
        }
        int to = h.kind == solitaire::Hint::Kind::Card ? round.table().bestMove(h.list, h.index) : -1;
        if (to < 0) break;
        round.move(h.list, h.index, to);
        round.pickBonus();
    }
    return round;
}

}  // namespace

SolitaireFigures greedy_solitaire(int drawCount, int rounds, double secondsPerMove) {
    constexpr std::int64_t kBet = 1000;
    using End = solitaire::Round::End;
    Sums flat, paced;
    int won = 0;
    for (int n = 0; n < rounds; ++n) {
        std::uint64_t seed = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(n + 1);
        int taps = 0;
        // Settled as the web host settles it: the log replayed on a new round.
        solitaire::Replayed r = solitaire::Round::replay(seed, drawCount, play_by_hint(seed, drawCount, taps).log().text());
        if (!r.round) continue;
        const solitaire::Round& round = *r.round;
        won += round.complete();
        double seconds = std::max<double>(static_cast<double>(round.shortestSeconds()), taps * secondsPerMove);
        int left = solitaire::seconds_left(static_cast<long long>(std::ceil(seconds)), round.bonusGames() > 0);
        End end = round.complete() && left > 0 ? End::Won : End::TimeUp;
        flat.add(static_cast<double>(round.settle(kBet, End::Won, 0).coins()) / kBet);
        paced.add(static_cast<double>(round.settle(kBet, end, solitaire::minutes_left(left)).coins()) / kBet);
    }
    return {rounds, static_cast<double>(won) / std::max(rounds, 1), flat.estimate(), paced.estimate()};
}

}  // namespace house_edge
