// The player's tally of winnable solitaire deals: how many of their settled rounds were dealt
// a winnable deal, how many of those they won, and how many deals no play could have won.
#include "service_fields.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;

Record GameServices::dealTally(const Record& in, Caller& c) {
    Player p = requirePlayer(c, in, nullptr);
    // Only rounds with a stored verdict count: the verdict of a round just settled may still
    // be worked out, and a round that found the queue full has none.
    DealVerdicts::Tally t = DealVerdicts::tally(db_, p.id);
    Record answer = message("Deal Tally");
    answer.set("winnable", number(t.winnable));
    answer.set("won_winnable", number(t.wonWinnable));
    answer.set("not_winnable", number(t.notWinnable));
    return answer;
}

}  // namespace web
