#include "rules/solitaire/round.hpp"

#include <algorithm>

#include "rules/solitaire/bonus_draws.hpp"
#include "rules/solitaire/pace.hpp"

namespace solitaire {

Round::Round(std::uint64_t seed, int drawCount) : table_(drawCount), random_(seed) {
    deal();
}

Round::Round(Draw draw, int drawCount) : table_(drawCount), external_(std::move(draw)) {
    deal();
}

Round Round::at(const Table& position, Draw draw) {
    Round r(position.drawCount());
    r.table_ = position;
    r.external_ = std::move(draw);
    return r;
}

Round Round::unknown(int drawCount) {
    Round r(drawCount);
    r.table_.dealUnknown();
    r.told_ = true;
    return r;
}

void Round::deal() {
    table_.dealFrom([this] { return draw(); });
}

MoveOutcome Round::move(int from, std::size_t index, int to) {
    MoveOutcome m = table_.move(from, index, to);
    if (!m.done) return m;
    bonusOpen_ = false;  // a game left without a pick was closed by its countdown
    log_.move(from, to, m.cards);
    if (m.faceUpLeft) {
        bonusStatus_ = 0;
        pickPending_ = false;  // a pick told later is forgotten as a known one would be
    }
    // Laid bare again after an undo, the star opens no second game (the host's clock grants
    // one pause).
    if (m.exposedStar && bonusGames_ == 0) {
        bonusOpen_ = true;
        ++bonusGames_;
        bonusBase_ = told_ ? 0 : bonus::base_card(draw());
    }
    return m;
}

int Round::tapStock() {
    bonusOpen_ = false;
    int turned = table_.tapStock();
    if (turned > 0)
        log_.draw();
    else
        log_.recycle();
    ++stockTaps_;
    return turned;
}

bool Round::undo() {
    if (!table_.undo()) return false;
    bonusOpen_ = false;
    log_.undo();
    return true;
}

bool Round::autoComplete() {
    if (!table_.autoCompleteReady()) return false;
    bonusOpen_ = false;
    table_.autoComplete();
    log_.autoComplete();
    autoCompleted_ = true;
    return true;
}

std::optional<Round::Pick> Round::pickBonus() {
    if (!bonusOpen_) return std::nullopt;
    bonusOpen_ = false;
    log_.bonusPick();
    if (told_) {
        pickPending_ = true;
        bonusStatus_ = 0;
        return Pick{};
    }
    Pick p;
    p.won = bonus::pick_won(draw());
    p.openCard = bonus::open_card(bonusBase_, p.won, draw());
    bonusStatus_ = p.won ? 1 : 0;
    lastPick_ = p;
    return p;
}

bool Round::learn(const Reveal& r) {
    Table next = table_;
    for (const auto& [slot, card] : r.cards)
        if (!next.learn(slot, card.suit, card.rank)) return false;
    if (r.star >= 0 && next.starIndex() < 0) next.markStar(r.star);
    table_ = std::move(next);
    if (r.bonusBase > 0 && bonusGames_ > 0) bonusBase_ = r.bonusBase;
    if (r.pick && r.pick->openCard > 0) {
        lastPick_ = r.pick;
        if (pickPending_) bonusStatus_ = r.pick->won ? 1 : 0;
        pickPending_ = false;
    }
    return true;
}

bool Round::awaitsReveal() const {
    if (pickPending_ || (bonusGames_ > 0 && bonusBase_ == 0)) return true;
    for (int id = 0; id < kListCount; ++id)
        for (const Card& c : table_.list(id))
            if (c.faceUp && !c.known()) return true;
    return false;
}

Reveal Round::reveal() const {
    Reveal r;
    for (int id = 0; id < kListCount; ++id)
        for (const Card& c : table_.list(id))
            if (c.faceUp && c.known()) r.cards.emplace_back(c.slot, c);
    r.star = table_.starIndex();
    if (bonusGames_ > 0) r.bonusBase = bonusBase_;
    r.pick = lastPick_;
    return r;
}

std::int64_t Round::shortestSeconds() const {
    return pace::shortest_seconds(stockTaps_, autoCompleted_);
}

Settlement Round::settle(std::int64_t bet, End end, int minutesLeft, const rules::SolitairePayouts& payouts) const {
    Settlement s;
    if (end == End::TimeUp) s.experience = rules::kLossXp;
    if (end != End::Won || !complete()) return s;
    s.experience = rules::kWinXp;
    if (bet <= 0) return s;
    std::int64_t minutes = std::clamp<std::int64_t>(minutesLeft, 0, 10);
    s.winning = payouts.win.of(bet);
    s.timeBonus = payouts.minute.of(bet * minutes);
    s.bonus = bonusStatus_ == 1 ? payouts.bonus.of(bet) : 0;
    return s;
}

std::string Round::apply(const Token& k) {
    if (over()) return "the round was already over";
    switch (k.kind) {
        case Token::Kind::BonusPick:
            if (!pickBonus()) return "a bonus pick with no bonus game open";
            return "";
        case Token::Kind::Draw:
            if (table_.list(kStock).empty()) return "a draw from an empty stock";
            tapStock();
            return "";
        case Token::Kind::Recycle:
            if (!table_.list(kStock).empty()) return "a recycle with cards in the stock";
            tapStock();
            return "";
        case Token::Kind::Undo:
            if (!undo()) return "an undo with nothing to take back";
            return "";
        case Token::Kind::AutoComplete:
            if (!autoComplete()) return "an auto-complete before the table allows it";
            return "";
        case Token::Kind::Move: {
            const auto& src = table_.list(k.from);
            if (k.count < 1 || static_cast<std::size_t>(k.count) > src.size()) return "more cards than the list holds";
            if (!move(k.from, src.size() - static_cast<std::size_t>(k.count), k.to).done) return "an illegal move";
            return "";
        }
    }
    return "an unknown action";
}

Replayed Round::replay(std::uint64_t seed, int drawCount, const std::string& log, std::size_t maxTokens) {
    Replayed out;
    std::string error;
    auto tokens = parse_log(log, error);
    if (!tokens) {
        out.error = error;
        return out;
    }
    if (tokens->size() > maxTokens) {
        out.error = "too many moves";
        return out;
    }
    Round r(seed, drawCount);
    std::size_t n = 0;
    for (const Token& k : *tokens) {
        ++n;
        if (std::string why = r.apply(k); !why.empty()) {
            out.error = "move " + std::to_string(n) + ": " + why;
            return out;
        }
    }
    out.round = std::move(r);
    return out;
}

}  // namespace solitaire
