#include "rules/solitaire/replay.hpp"

#include "rules/solitaire/round.hpp"

namespace solitaire {

ReplayResult replay_round(std::uint64_t seed, int drawCount, const std::string& log, std::size_t maxTokens) {
    ReplayResult out;
    Replayed r = Round::replay(seed, drawCount, log, maxTokens);
    if (!r.round) {
        out.error = r.error;
        return out;
    }
    out.valid = true;
    out.complete = r.round->complete();
    out.bonusWon = r.round->bonusStatus() == 1;
    out.bonusGames = r.round->bonusGames();
    out.stockTaps = r.round->stockTaps();
    out.autoCompleted = r.round->autoCompleted();
    return out;
}

}  // namespace solitaire
