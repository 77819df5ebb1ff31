#include "fair/round_check.hpp"

#include <map>
#include <sstream>

#include "rules/andar_bahar.hpp"
#include "rules/blackjack/seat_hand.hpp"
#include "rules/blackjack/shoe.hpp"
#include "rules/fair/seeds.hpp"
#include "rules/solitaire/round.hpp"
#include "rules/solitaire/round_random.hpp"
#include "rules/solitaire/table.hpp"

namespace fair {

namespace {
namespace ab = ::rules::andar_bahar;

std::string text_of(const rt::Record& r, const char* key) {
    const rt::Value& v = r.get(key);
    return v.is_string() ? v.as_string() : v.is_number() ? rt::to_text(v) : std::string();
}
std::int64_t whole_of(const rt::Record& r, const char* key) {
    return static_cast<std::int64_t>(rt::to_real(r.get(key)));
}
std::string joined(const std::vector<std::string>& items, const char* sep = " ") {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : sep) + s;
    return out;
}
std::vector<std::string> texts_of(const rt::Value& v) {
    std::vector<std::string> out;
    if (v.is_list())
        for (const auto& e : v.as_list()) out.push_back(e.is_string() ? e.as_string() : rt::to_text(e));
    return out;
}
/// "key:value" tokens of a log, in order.
std::vector<std::pair<std::string, std::string>> tokens_of(const std::string& log) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(log);
    for (std::string t; in >> t;) {
        auto colon = t.find(':');
        out.push_back(colon == std::string::npos ? std::make_pair(t, std::string())
                                                 : std::make_pair(t.substr(0, colon), t.substr(colon + 1)));
    }
    return out;
}
/// "12=1:10,13=2:9" → the items "12=1:10", "13=2:9".
std::vector<std::string> items_of(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string p; std::getline(in, p, ',');) out.push_back(p);
    return out;
}
void line(RoundCheck& c, const std::string& what, const std::string& mine, const std::string& theirs) {
    c.lines.push_back({what, mine, theirs, mine == theirs});
}

void check_solitaire(RoundCheck& c, const rt::Record& r, const rt::Record& rec, const std::string& randomness) {
    std::uint64_t seed = solitaire_seed(randomness);
    int draw = static_cast<int>(whole_of(r, "draw"));
    solitaire::RoundRandom random(seed);
    solitaire::Draw d = [&random] { return random.next(); };
    std::vector<std::string> deck;
    for (const auto& card : solitaire::Table::shuffle(solitaire::Table::deck(), d)) deck.push_back(card.type());
    c.deal = "deck " + joined(deck);
    line(c, "round seed", std::to_string(seed), text_of(rec, "seed"));
    solitaire::Replayed replay = solitaire::Round::replay(seed, draw, text_of(r, "log"));
    std::string state = !replay.round ? "refused" : replay.round->complete() ? "complete" : "incomplete";
    line(c, "moves", replay.round ? "replay" : "do not replay: " + replay.error,
         text_of(rec, "state") == "refused" ? "do not replay: " + text_of(rec, "reason") : "replay");
    if (text_of(rec, "state") == "refused") {
        // The host refused the round (its moves, or a claim its clock contradicts): nothing paid.
        c.lines.back().agrees = true;
        line(c, "payout", "0", text_of(rec, "payout"));
        return;
    }
    line(c, "result", state, text_of(rec, "state"));
    // The host's payout for the round as it ended by its own figures (a completed table is a win).
    using End = solitaire::Round::End;
    auto paid = replay.round->settle(whole_of(r, "bet"), replay.round->complete() ? End::Won : End::Left,
                                     static_cast<int>(whole_of(rec, "minutes")));
    line(c, "payout", std::to_string(paid.coins()), text_of(rec, "payout"));
}

void check_andar_bahar(RoundCheck& c, const rt::Record& r, const rt::Record& rec, const std::string& randomness) {
    std::int64_t round = whole_of(r, "subRound");
    ab::Deal deal = ab::play_out(ab::round_deck(andar_bahar_seed(randomness), round));
    c.deal = "joker " + deal.joker() + ", then " + joined(deal.dealt());
    line(c, "joker", deal.joker(), text_of(rec, "joker"));
    line(c, "cards", joined(deal.dealt()), joined(texts_of(rec.get("cards"))));
    std::string winner = deal.winner() == ab::Side::Bahar ? "bahar" : "andar";
    line(c, "winner", winner, text_of(rec, "winner"));
    std::int64_t andar = 0, bahar = 0;
    for (const auto& [k, v] : tokens_of(text_of(r, "log"))) {
        if (k == "andar") andar = std::stoll(v);
        if (k == "bahar") bahar = std::stoll(v);
    }
    line(c, "payout", std::to_string(2 * (winner == "bahar" ? bahar : andar)), text_of(rec, "payout"));
}

void check_blackjack(RoundCheck& c, const rt::Record& r, const rt::Record& rec, const std::string& shoeSeed) {
    auto tokens = tokens_of(text_of(r, "log"));
    int decks = 0;
    for (const auto& [k, v] : tokens)
        if (k == "decks") decks = std::stoi(v);
    if (decks < 1 || decks > 8) throw std::runtime_error("the log names no shoe of 1 to 8 decks");
    // A round that outlasted its shoe names positions past its size: the passes that continue it.
    std::map<std::size_t, std::vector<bj::Card>> passes;
    const std::size_t size = static_cast<std::size_t>(decks) * 52;
    auto at = [&](int p) {
        if (p < 0) throw std::runtime_error("a card lies outside the shoe");
        std::size_t pass = static_cast<std::size_t>(p) / size;
        auto it = passes.find(pass);
        if (it == passes.end()) it = passes.emplace(pass, bj::seeded_shoe_pass(shoeSeed, decks, pass)).first;
        return it->second[static_cast<std::size_t>(p) % size];
    };
    std::optional<bj::SeatHand> hand;
    std::vector<bj::Card> dealer;
    std::vector<std::string> dealt, told;
    std::int64_t back = 0;
    // The cards at the positions the table names, beside the cards it says it dealt there.
    auto cards = [&](const std::string& list) {
        std::vector<bj::Card> out;
        for (const std::string& item : items_of(list)) {
            int p = std::stoi(item.substr(0, item.find('=')));
            out.push_back(at(p));
            dealt.push_back(std::to_string(p) + "=" + bj::card_text(out.back()));
            told.push_back(item);
        }
        return out;
    };
    std::vector<bj::Card> dealerCards;
    for (const auto& [k, v] : tokens) {
        if (k == "deal") {
            auto two = cards(v);
            if (two.size() != 2) throw std::runtime_error("a hand is dealt two cards");
            hand.emplace(whole_of(r, "bet"), two[0], two[1]);
        } else if (k == "dealer") {
            dealerCards = cards(v);
        }
    }
    if (!hand || dealerCards.empty()) throw std::runtime_error("the log deals no hand");
    // Decisions in order; insurance is judged against the dealer's up card alone.
    for (const auto& [k, v] : tokens) {
        if (k == "hit") hand->hit(cards(v).at(0));
        if (k == "double") hand->doubleDown(cards(v).at(0));
        if (k == "stand") hand->stand();
        if (k == "insure") hand->insure({dealerCards[0]});
        if (k == "surrender") hand->surrender();
        if (k == "forfeit") hand->forfeit();
        if (k == "back") back = std::stoll(v);
        if (k == "split") {
            auto drawn = v.empty() ? std::vector<bj::Card>{} : cards(v);
            std::size_t next = 0;
            hand->split([&] { return drawn.at(next++); });
        }
    }
    // The dealer draws to 17 from its up card: the cards the table gave it must be those.
    std::vector<bj::Card> ruled = {dealerCards[0]};
    for (std::size_t i = 1; i < dealerCards.size() && bj::dealer_draws(ruled); ++i) ruled.push_back(dealerCards[i]);
    bool dealerPlayed = dealerCards.size() > 1;
    c.deal = "cards " + joined(dealt);
    line(c, "cards", joined(dealt), joined(told));
    if (dealerPlayed)
        line(c, "dealer draws", std::to_string(ruled.size()) + (bj::dealer_draws(ruled) ? " and short" : ""),
             std::to_string(dealerCards.size()));
    std::int64_t returned = hand->settle(dealerCards) + back;
    line(c, "staked", std::to_string(hand->staked() + back), text_of(rec, "staked"));
    line(c, "returned", std::to_string(returned), text_of(rec, "returned"));
}
}  // namespace

std::string RoundCheck::summary() const {
    switch (verdict) {
    case Verdict::Verified: return "verified";
    case Verdict::Mismatch: return "MISMATCH: " + problem;
    case Verdict::NotRevealed: return "not revealed yet";
    case Verdict::Unreadable: return "cannot be read: " + problem;
    }
    return {};
}

RoundCheck check_round(const rt::Record& r) {
    RoundCheck c;
    c.game = text_of(r, "game");
    c.round = text_of(r, "round");
    c.log = text_of(r, "log");
    const rt::Value& recorded = r.get("recorded");
    std::string seed = text_of(r, "serverSeed"), commitment = text_of(r, "commitment");
    if (!recorded.is_record() || commitment.empty()) {
        c.problem = "the record carries no commitment or no server record";
        return c;
    }
    if (seed.empty()) {
        c.verdict = RoundCheck::Verdict::NotRevealed;
        return c;
    }
    line(c, "commitment", commitment_of(seed), commitment);
    try {
        bool blackjack = c.game == "blackjack";
        std::string randomness = blackjack ? seed : round_randomness(seed, text_of(r, "clientSeed"), whole_of(r, "counter"));
        if (blackjack)
            check_blackjack(c, r, recorded.as_record(), seed);
        else if (c.game == "andarbahar")
            check_andar_bahar(c, r, recorded.as_record(), randomness);
        else if (c.game == "solitaire_1_card" || c.game == "solitaire_3_card")
            check_solitaire(c, r, recorded.as_record(), randomness);
        else
            throw std::runtime_error("no such game '" + c.game + "'");
    } catch (const std::exception& e) {
        c.problem = e.what();
        c.verdict = RoundCheck::Verdict::Unreadable;
        return c;
    }
    c.verdict = RoundCheck::Verdict::Verified;
    for (const auto& l : c.lines)
        if (!l.agrees) {
            c.verdict = RoundCheck::Verdict::Mismatch;
            c.problem += (c.problem.empty() ? "" : "; ") + l.what + " recomputed " + l.recomputed +
                         ", the server recorded " + l.recorded;
        }
    if (!c.lines.front().agrees) c.problem = "the revealed server seed does not hash to the commitment shown before; " + c.problem;
    return c;
}

std::string describe(const RoundCheck& c) {
    std::ostringstream out;
    out << c.game << " " << c.round << ": " << c.summary() << "\n";
    if (!c.deal.empty()) out << "  deal: " << c.deal << "\n";
    if (!c.log.empty()) out << "  log: " << c.log << "\n";
    for (const auto& l : c.lines)
        out << "  " << (l.agrees ? "ok  " : "BAD ") << l.what << ": recomputed " << l.recomputed << " | server "
            << l.recorded << "\n";
    return out.str();
}

}  // namespace fair
