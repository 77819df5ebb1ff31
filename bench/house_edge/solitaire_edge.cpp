// Solitaire for coins, for each kind of player: the player's move log is settled as the web
// host settles it, replayed, then paid by the payout table. The hint player always does what
// the hint shows: a tap on the hinted card (its best move), or on the stock; a bonus game gets
// its pick and an offered auto-complete is taken. Its round ends when every card is home, or
// when the hints go round in a circle (the clock then runs out).

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "estimate.hpp"
#include "house_edge.hpp"
#include "solitaire_play.hpp"
#include "rules/solitaire/round.hpp"
#include "rules/solitaire/hint.hpp"
#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/replay.hpp"
#include "rules/solitaire/round_clock.hpp"
#include "rules/solitaire/round_random.hpp"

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

}  // namespace

std::string play_by_hint(std::uint64_t seed, int drawCount, int& taps) {
    solitaire::RoundRandom random(seed);
    solitaire::Table t(drawCount);
    t.dealFrom([&random] { return random.next(); });
    solitaire::MoveLog log;
    std::unordered_set<std::string> seen;
    taps = 0;
    while (!t.allFoundationsFull() && seen.insert(position(t)).second) {
        if (t.autoCompleteReady()) {
            log.autoComplete();
            break;
        }
        solitaire::Hint h = solitaire::find_hint(t);
        ++taps;
        if (h.kind == solitaire::Hint::Kind::Stock || h.kind == solitaire::Hint::Kind::Recycle) {
            if (t.tapStock() > 0)
                log.draw();
            else
                log.recycle();
            continue;
        }
        int to = h.kind == solitaire::Hint::Kind::Card ? t.bestMove(h.list, h.index) : -1;
        if (to < 0) break;
        solitaire::MoveOutcome m = t.move(h.list, h.index, to);
        log.move(h.list, to, m.cards);
        if (m.exposedStar) log.bonusPick();
    }
    return log.text();
}

SolitaireFigures solitaire(SolitairePlayer player, int drawCount, int rounds, double secondsPerMove,
                           const rules::SolitairePayouts& payouts) {
    auto play = player == SolitairePlayer::Hint ? play_by_hint : play_by_search;
    constexpr std::int64_t kBet = 1000;
    Sums flat, paced;
    int won = 0;
    for (int n = 0; n < rounds; ++n) {
        std::uint64_t seed = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(n + 1);
        int taps = 0;
        std::string log = play(seed, drawCount, taps);
        // Settled as the web host settles it: the log replayed on a new round.
        solitaire::Replayed replayed = solitaire::Round::replay(seed, drawCount, log);
        if (!replayed.round) continue;
        const solitaire::Round& round = *replayed.round;
        won += round.complete();
        double seconds = std::max<double>(static_cast<double>(round.shortestSeconds()), taps * secondsPerMove);
        int left = solitaire::seconds_left(static_cast<long long>(std::ceil(seconds)), round.bonusGames() > 0);
        using End = solitaire::Round::End;
        End end = round.complete() && left > 0 ? End::Won : End::TimeUp;
        flat.add(static_cast<double>(round.settle(kBet, End::Won, 0, payouts).coins()) / kBet);
        paced.add(static_cast<double>(round.settle(kBet, end, solitaire::minutes_left(left), payouts).coins()) / kBet);
    }
    return {rounds, static_cast<double>(won) / std::max(rounds, 1), flat.estimate(), paced.estimate()};
}

}  // namespace house_edge
