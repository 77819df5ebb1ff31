// A coin round's cards come from the web host, which keeps the deal: the round is dealt
// unknown, and each tap that turns cards up asks for them (one call at a time; taps made
// while it is out are told by the next). The animations run meanwhile; a card's face is put
// on when its answer comes. A round whose cards cannot be had ends as a timed-out one.

#include "MiniGame/Solitare/BonusGame.hpp"
#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "common/call_retrying.hpp"
#include "rules/solitaire/round_clock.hpp"
#include "runtime/log.hpp"

namespace {
/// How long a reveal is asked again before the round is given up as timed out.
constexpr double kRevealGiveUpMs = 30 * 1000;

rt::Record reveal_request(const std::string& log) {
    Globe& g = Globe::self();
    return rt::Record{{"name", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})},
                      {"roundId", g.mini_game_id ? rt::Value(*g.mini_game_id) : rt::Value(rt::Null{})},
                      {"round_moves", log}};
}

/// The answer's reveal; nullopt when it is no reveal.
std::optional<solitaire::Reveal> read_reveal(const rt::Record& a) {
    if (!rt::message_is(a.get("message"), "Cards Revealed")) return std::nullopt;
    solitaire::Reveal r;
    if (!solitaire::parse_cards(rt::to_text(a.get("cards")), r)) return std::nullopt;
    r.star = a.has("star") ? rt::to_int(a.get("star")) : -1;
    r.bonusBase = rt::to_int(a.get("bonusBase"));
    if (a.has("pickCard")) {
        const rt::Value& won = a.get("pickWon");
        r.pick = solitaire::BonusPick{won.is_bool() && won.as_bool(), rt::to_int(a.get("pickCard"))};
    }
    return r;
}
}  // namespace

void GameScreen::askReveal() {
    if (!round_.told() || over_ || revealInFlight_) return;  // an answer still out asks again itself
    const std::size_t tokens = round_.log().size();
    revealInFlight_ = true;
    revealedFor_ = tokens;
    std::weak_ptr<GameScreen> self = std::static_pointer_cast<GameScreen>(shared_from_this());
    RetryHandlers h;
    h.answered = [self, tokens](const rt::Record& a) {
        if (auto s = self.lock()) s->onRevealAnswer(a, tokens);
    };
    h.gaveUp = [self] {
        if (auto s = self.lock()) {
            s->revealInFlight_ = false;
            s->revealsLost();
        }
    };
    h.stillWanted = [self] {
        auto s = self.lock();
        return s && !s->over_;
    };
    call_retrying(
        kRevealService, reveal_request(round_.log().text()), std::move(h),
        RetryPolicy{.firstPauseMs = 500, .longestPauseMs = 4000, .giveUpAfterMs = kRevealGiveUpMs, .overlay = false});
}

void GameScreen::onRevealAnswer(const rt::Record& a, std::size_t tokens) {
    revealInFlight_ = false;
    if (over_) return;
    auto r = read_reveal(a);
    bool wasReady = round_.table().autoCompleteReady();
    if (!r || !round_.learn(*r)) {
        rt::log::info("solitaire: the cards were not revealed (" + rt::to_text(a.get("message")) + ")");
        revealsLost();
        return;
    }
    if (r->pick) Globe::self().Bonus_Status = round_.bonusStatus();  // the pick's outcome, now known
    showRevealed();
    if (!wasReady) checkAutoComplete();
    // Taps made while this call was out turned up more cards: one call tells them all.
    if (round_.log().size() > tokens && round_.awaitsReveal()) askReveal();
}

void GameScreen::showRevealed() {
    for (int id = 0; id < solitaire::kListCount; ++id) {
        const auto& model = round_.table().list(id);
        CardList& shown = lists_[solitaire::list_name(id)];
        for (std::size_t i = 0; i < shown.size() && i < model.size(); ++i) {
            const solitaire::Card& c = model[i];
            CardBase& card = *shown[i];
            if (c.known() && !card.known()) {
                auto keep = cards_[card.type];
                cards_.erase(card.type);
                card.becomes(c.type());
                cards_[c.type()] = keep;
            }
            if (c.star && !card.isStarCard()) card.setStarCard(true);
        }
    }
    if (_bonusGame && !_bonusGame->closed()) _bonusGame->told(round_.bonusBase(), round_.lastPick());
}

void GameScreen::revealsLost() {
    if (over_) return;
    rt::log::info("solitaire: the round's cards cannot be had; it ends as timed out");
    if (_bonusGame) _bonusGame->closeNow();
    gameTime = 0;
    setText("timer_txt", solitaire::secTomin(0));
    onGameOver(false);
}

void GameScreen::askWholeDeal() {
    if (!round_.told() || !dealt_) return;
    std::weak_ptr<GameScreen> self = std::static_pointer_cast<GameScreen>(shared_from_this());
    call_once(
        kRevealService, reveal_request(""),
        [self](const rt::Record& a) {
            auto s = self.lock();
            auto r = read_reveal(a);
            if (!s || !r || !a.get("wholeDeal").is_bool()) return;
            solitaire::Table dealt = *s->dealt_;
            for (const auto& [slot, c] : r->cards)
                if (!dealt.learn(slot, c.suit, c.rank)) return;
            if (r->star >= 0) dealt.markStar(r->star);
            s->dealt_ = dealt;
            s->showVerdict();
        },
        {}, false);
}
