// Solitaire reveals: the web host keeps a round's deal and tells the app each card as it
// comes face-up. The app shows its round's log so far; the host replays it on the deal and
// answers every face-up card by its slot, the star's slot and the bonus game's cards as far
// as that log has drawn them. Each log shown must go on from the last one, and the host keeps
// after how many tokens it answered, so that the result's replay can refuse a move of a card
// never told. Once the round is settled, its whole deal may be told.
#include "house_rules.hpp"
#include "rules/solitaire/reveal.hpp"
#include "rules/solitaire/reveal_check.hpp"
#include "rules/solitaire/round.hpp"
#include "service_fields.hpp"
#include "services_solitaire.hpp"

namespace web {

using namespace fields;
using rt::Record;

namespace {
Record answer_of(const solitaire::Reveal& r, bool wholeDeal) {
    Record a = message("Cards Revealed");
    a.set("cards", solitaire::cards_text(r));
    a.set("star", r.star);
    a.set("bonusBase", r.bonusBase);
    if (r.pick) {
        a.set("pickWon", r.pick->won);
        a.set("pickCard", r.pick->openCard);
    }
    if (wholeDeal) a.set("wholeDeal", true);
    return a;
}

Record refused(const std::string& why) {
    Record a = message("Reveal Refused");
    a.set("reason", why);
    return a;
}
}  // namespace

Record SolitaireServices::reveal(const Record& in, Caller& c) {
    Player p = requirePlayer(c, in, "name");
    std::string round = text(in, "roundId");
    std::string log = text(in, "round_moves");
    auto rows = db_.query(
        "SELECT r.state, s.seed, s.draw_count, s.shown, s.reveal_points FROM rounds r "
        "JOIN solitaire_rounds s ON s.round_id = r.id WHERE r.id = ? AND r.player_id = ?",
        {round, p.id});
    if (rows.empty()) return message("Round Not Found");
    const std::uint64_t seed = std::stoull(rows[0].text(1));
    const int draw = static_cast<int>(rows[0].integer(2));
    if (rows[0].text(0) != round_state_name(RoundState::Started)) {
        // Settled: nothing of the deal is left to decide, so all of it may be told.
        solitaire::Round dealt(seed, draw);
        solitaire::Reveal all = dealt.reveal();
        all.cards.clear();
        for (int id = 0; id < solitaire::kListCount; ++id)
            for (const auto& card : dealt.table().list(id)) all.cards.emplace_back(card.slot, card);
        all.bonusBase = 0;
        all.pick.reset();
        return answer_of(all, true);
    }
    if (log.size() > house::kMaxSolitaireLog) return refused("the move log is too long");
    if (!solitaire::goes_on_from(log, rows[0].text(3)))
        return refused("the moves do not go on from those shown before");
    // The replay runs before the transaction, as a result's does: no writer is held meanwhile.
    solitaire::Replayed replay = solitaire::Round::replay(seed, draw, log);
    if (!replay.round) return refused("the moves do not replay: " + replay.error);
    std::string error;
    const std::size_t tokens = solitaire::parse_log(log, error)->size();
    // Asked again for the log last answered (a retry): told already, nothing to write.
    if (log == rows[0].text(3) && !rows[0].text(4).empty()) return answer_of(replay.round->reveal(), false);
    Record answer = message("Round Not Found");
    db_.transaction([&] {
        auto now = db_.query(
            "SELECT s.shown, s.reveal_points FROM rounds r JOIN solitaire_rounds s ON s.round_id = r.id "
            "WHERE r.id = ? AND r.player_id = ? AND r.state = ?",
            {round, p.id, std::string(round_state_name(RoundState::Started))});
        if (now.empty()) return;  // settled meanwhile: the next call tells the whole deal
        // Another reveal may have come in meanwhile: this one must still go on from it.
        if (!solitaire::goes_on_from(log, now[0].text(0))) {
            answer = refused("the moves do not go on from those shown before");
            return;
        }
        std::string points = now[0].text(1);
        std::string point = std::to_string(tokens);
        std::size_t last = points.rfind(' ');
        if ((last == std::string::npos ? points : points.substr(last + 1)) != point) {
            if (points.size() + point.size() + 1 > house::kMaxSolitaireLog) {
                answer = refused("too many reveals");
                return;
            }
            points += (points.empty() ? "" : " ") + point;
        }
        db_.exec("UPDATE solitaire_rounds SET shown = ?, reveal_points = ? WHERE round_id = ?", {log, points, round});
        answer = answer_of(replay.round->reveal(), false);
    });
    return answer;
}

}  // namespace web
