// Blackjack: the room server decides every hand and the web host books its money (the stakes
// the room server takes before it plays, the return its signed report settles). The app's bet
// and result reports are acknowledgements: they move no coin and answer the balance held.
#include <algorithm>

#include "rooms/room_ticket.hpp"
#include "house_rules.hpp"
#include "rules/blackjack/seat_hand.hpp"
#include "runtime/log.hpp"
#include "runtime/sha256.hpp"
#include "service_fields.hpp"
#include "services_blackjack.hpp"
#include "web_metrics.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

namespace {
bool is_step(const std::string& s) {
    return s == "bet" || s == "double" || s == "split" || s == "insurance";
}
void refuse(HandBooking& b, const std::string& why) {
    b.result = HandBooking::Refused;
    b.why = why;
}
bool closes_without_result(const std::string& outcome) {
    return outcome == "void" || outcome == "surrendered" || outcome == "forfeited";
}
}  // namespace

GameEntry blackjack_module() {
    // The room server deals every hand and keeps its own table: no round of the web host's is open.
    return {{}, [](ServiceParts& parts) { return std::make_unique<BlackjackServices>(parts); }};
}

std::vector<std::pair<std::string, Service>> BlackjackServices::services() {
    return {serve("palvena/palvena_blackjack/blackDetails", &BlackjackServices::blackDetails),
            serve("palvena/palvena_blackjack/roomTicket", &BlackjackServices::roomTicket)};
}

Record BlackjackServices::blackDetails(const Record& in, Caller& c) {
    std::string type = text(in, "type");
    Record answer = message("0");
    if (type != "bet" && type != "win") throw Fault("BadRequest", "unknown type");
    std::optional<std::int64_t> bet;
    if (type == "bet") {
        bet = whole(in, "bet");
        if (!bet || !bj::kBet.allows(*bet))
            throw Fault("BadRequest", "bet must be a whole number of " + std::to_string(bj::kBet.step) +
                                          " from " + std::to_string(bj::kBet.min) + " to " +
                                          std::to_string(bj::kBet.max));
    }
    Player p = requirePlayer(c, in, "userName");
    if (type == "bet") {
        // The stake itself is taken when the room server asks for it, for the hand it deals.
        if (p.coins < *bet) {
            answer = message("You Dont Have Enough Coins To Bet");
        } else {
            answer = message("Successfully Inserted");
            answer.set("blackjackGameId", newRoundId("bj-"));
        }
    } else {
        answer = message("1");  // the hand was paid from the room server's report
    }
    answer.set("total_coins", number(p.coins));
    return answer;
}

Record BlackjackServices::roomTicket(const Record& in, Caller& c) {
    Player p = requirePlayer(c, in, "userName");
    if (options_.roomsKey.empty() || c.sessionToken.empty())
        throw Fault("RoomsOff", "this web host holds no key shared with a room server");
    std::string tag = rt::sha256_hex("room-ticket/" + c.sessionToken).substr(0, 16);
    Record answer = message("1");
    answer.set("ticket", rooms::make_room_ticket(options_.roomsKey, p.name, tag,
                                                 rooms::ticket_clock_now() + rooms::kTicketSeconds));
    return answer;
}

HandBooking BlackjackServices::takeHandStake(const HandStake& s) {
    HandBooking out;
    auto refuse = [&out](const std::string& why) { web::refuse(out, why); };
    if (!is_step(s.step)) {
        refuse("unknown step " + s.step);
        return out;
    }
    db_.transaction([&] {
        auto player = findPlayer("name = ?", {s.player});
        if (!player) return refuse("no such player");
        out.coins = player->coins;
        if (!db_.query("SELECT 1 FROM dealer_hands WHERE id = ?", {s.hand}).empty())
            return refuse("hand " + s.hand + " is settled");
        auto same = db_.query("SELECT player_id, amount FROM blackjack_stakes WHERE hand_id = ? AND step = ?",
                              {s.hand, s.step});
        if (!same.empty()) {
            // Asked again (the first answer was lost): the same stake, already taken.
            if (same[0].integer(0) != player->id || same[0].integer(1) != s.amount)
                refuse("hand " + s.hand + " has another " + s.step + " stake");
            return;
        }
        if (s.step == "bet") {
            if (!bj::kBet.allows(s.amount)) return refuse("bet outside the table's limits");
            if (!db_.query("SELECT 1 FROM blackjack_stakes WHERE hand_id = ?", {s.hand}).empty())
                return refuse("hand " + s.hand + " has a bet");
        } else {
            auto base = db_.query("SELECT amount FROM blackjack_stakes WHERE hand_id = ? AND step = 'bet' AND player_id = ?",
                                  {s.hand, player->id});
            if (base.empty()) return refuse("hand " + s.hand + " has no bet");
            std::int64_t want = s.step == "insurance" ? base[0].integer(0) / 2 : base[0].integer(0);
            if (s.amount != want) return refuse(s.step + " must stake " + std::to_string(want));
        }
        if (!ledger_.move(player->id, -s.amount, "blackjack " + s.step, s.hand)) {
            out.result = HandBooking::NotEnoughCoins;
            return;
        }
        db_.exec("INSERT INTO blackjack_stakes (hand_id, step, player_id, amount, at) VALUES (?, ?, ?, ?, ?)",
                 {s.hand, s.step, player->id, s.amount, now()});
        out.coins = player->coins - s.amount;
    });
    return out;
}

HandBooking BlackjackServices::settleDealerHand(const DealerHand& h) {
    HandBooking out;
    auto refuse = [&out](const std::string& why) { web::refuse(out, why); };
    db_.transaction([&] {
        keepRevealedShoe(h.revealedHash, h.revealedSeed);
        auto player = findPlayer("name = ?", {h.player});
        if (!player) return refuse("no such player");
        out.coins = player->coins;
        if (!db_.query("SELECT 1 FROM dealer_hands WHERE id = ?", {h.hand}).empty()) return;  // paid once, before
        std::int64_t held = 0, withdrawn = 0;
        for (const auto& row : db_.query("SELECT step, amount FROM blackjack_stakes WHERE hand_id = ? AND player_id = ?",
                                         {h.hand, player->id})) {
            held += row.integer(1);
            if (std::find(h.withdrawn.begin(), h.withdrawn.end(), row.text(0)) != h.withdrawn.end())
                withdrawn += row.integer(1);
        }
        // A stake the table withdrew (its answer never reached it) was not played: it goes back
        // whatever became of the hand, and the hand is judged on the stakes it played.
        std::int64_t played = held - withdrawn;
        std::int64_t pay = h.returned + withdrawn;
        if (h.outcome == "void") {
            pay = held;  // never played (or never settled): every stake taken goes back
        } else if (h.outcome == "forfeited") {
            pay = withdrawn;  // the player left: every stake played is lost
        } else if (played != h.staked) {
            return refuse("hand " + h.hand + " staked " + std::to_string(h.staked) + " but this host took " +
                          std::to_string(played));
        } else if (h.returned > h.staked + std::max(h.staked, options_.payouts.blackjack.blackjack.of(h.staked))) {
            return refuse("hand " + h.hand + " returns more than a hand can");
        }
        if (pay > 0 && !ledger_.move(player->id, pay, "blackjack " + h.outcome, h.hand))
            return refuse("the balance would pass the house maximum");
        db_.exec(
            "INSERT INTO dealer_hands (id, player_id, round_id, bet, staked, returned, outcome, claimed, at) "
            "VALUES (?, ?, NULL, ?, ?, ?, ?, 1, ?)",
            {h.hand, player->id, h.bet, held, pay, h.outcome, now()});
        if (h.outcome != "void" && !h.shoeHash.empty())
            keepRoundRecord(player->id, "blackjack", h.hand, h.shoeHash,
                            Record{{"bet", number(h.bet)},
                                   {"log", h.log},
                                   {"recorded", Record{{"staked", number(played)},
                                                       {"returned", number(pay - withdrawn)},
                                                       {"insurance", number(h.insurance)},
                                                       {"outcome", h.outcome}}}});
        if (!closes_without_result(h.outcome)) allowExperience(player->id, bj::hand_experience(pay - withdrawn));
        out.coins = player->coins + pay;
    });
    if (out.result == HandBooking::Refused) {
        metrics::refused_report(kind());
        logRefusal(rt::log::event("report_refused", {{"game", kind()}, {"hand", h.hand}, {"why", out.why}}));
    }
    return out;
}

}  // namespace web
