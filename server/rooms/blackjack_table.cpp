#include "blackjack_table.hpp"

#include <algorithm>

#include "runtime/log.hpp"
#include "rooms_metrics.hpp"

namespace roomserver {

namespace {
rt::Record card_record(const bj::Card& c, int holder) {
    return rt::Record{{"card_value", c.rank},
                      {"card_flower", "card_" + std::to_string(c.suit)},
                      {"card_key", "card_" + std::to_string(c.suit) + "_" + std::to_string(c.rank)},
                      {"card_weight", bj::card_weight(c)},
                      {"flower_value", c.suit},
                      {"split_holder", holder}};
}
}  // namespace

rt::List hand_cards(const bj::SeatHand* hand) {
    rt::List out;
    if (!hand) return out;
    for (int i = 0; i < hand->handCount(); ++i)
        for (const auto& c : hand->hand(i).cards) out.push_back(card_record(c, hand->isSplit() ? i + 1 : 0));
    return out;
}

rt::List dealer_cards(const std::vector<bj::Card>& cards) {
    rt::List out;
    for (const auto& c : cards) out.push_back(card_record(c, 0));
    return out;
}

rt::Record hand_details(const bj::SeatHand* h, int seat, bool showResult) {
    auto flag = [&](int i, auto pred) { return h && i < h->handCount() && pred(h->hand(i)); };
    auto result = [&](int i, bj::Outcome o) { return showResult && flag(i, [o](const bj::PlayHand& x) { return x.outcome == o; }); };
    bool won = result(0, bj::Outcome::Won) || result(1, bj::Outcome::Won);
    return rt::Record{
        {"surrender", h && h->surrendered()},
        {"seat_no", seat},
        {"my_bet", h ? h->baseStake() : 0},
        {"winner", won},
        {"card_weight_A", h ? h->hand(0).total() : 0},
        {"card_weight_B", h && h->isSplit() ? h->hand(1).total() : 0},
        {"bust_A", flag(0, [](const bj::PlayHand& x) { return x.bust(); })},
        {"bust_B", flag(1, [](const bj::PlayHand& x) { return x.bust(); })},
        {"stand_A", flag(0, [](const bj::PlayHand& x) { return x.stood || x.doubled; })},
        {"stand_B", flag(1, [](const bj::PlayHand& x) { return x.stood || x.doubled; })},
        {"split", h && h->canSplit()},
        {"split_executed", h && h->isSplit()},
        {"winner_A", result(0, bj::Outcome::Won)},
        {"push_A", result(0, bj::Outcome::Push)},
        {"winner_B", result(1, bj::Outcome::Won)},
        {"push_B", result(1, bj::Outcome::Push)},
        {"insurance", h && h->insured()},
    };
}

BlackjackTable::BlackjackTable(World& world, Room& room, const TableConfig& config, HandReporter& reporter)
    : world_(world), room_(room), config_(config), reporter_(reporter), shoe_(config.decks, config.penetration) {
    world_.setRoomVariables(room_, {{"banker_card", rt::List{}}, {"delearActivity", rt::Record{{"total_weight", 0}}}});
}

BlackjackTable::~BlackjackTable() {
    *alive_ = false;
    world_.clock().cancel(betTimer_);
    world_.clock().cancel(turnTimer_);
}

bj::Card BlackjackTable::draw() {
    return shoe_.draw();
}

void BlackjackTable::onRequest(User& u, const std::string& cmd, const rt::Record& params) {
    const rt::Value& request = params.get("request");
    if (!request.is_string()) return;
    if (cmd == "register_user_request")
        onRegister(u, request.as_string(), params);
    else if (cmd == "other_game_request")
        onOther(u, request.as_string(), params);
}

void BlackjackTable::onRegister(User& u, const std::string& request, const rt::Record& params) {
    Player& p = players_[&u];
    bool inHand = p.hand && phase_ == Phase::Playing && !p.hand->finished();
    if (request == "register my name") {
        int seat = rt::to_int(params.get("seat_no"));
        if (seat >= 0 && seat < room_.maxUsers) p.seat = seat;
        if (!p.hand) publishUser(u, p);
    } else if (request == "this is my bet") {
        placeBet(u, rt::to_int(params.get("my_bet")));
    } else if (request == "give extra card" && inHand) {
        p.hand->hit(draw());
        afterDecision(u);
        world_.answer(u, "extra_game_card");
        if (everyHandFinished()) dealerPlays();
    } else if (request == "double_bet" && inHand) {
        if (!p.hand->canDouble()) return;  // asked first: a refused double draws no card
        p.hand->doubleDown(draw());
        afterDecision(u);
        world_.answer(u, "extra_game_card");
        if (everyHandFinished()) dealerPlays();
    } else if (request == "start dealer game" && inHand) {
        bool splitA = p.hand->isSplit() && p.hand->active() == 0;
        p.hand->stand();
        afterDecision(u);
        if (splitA) world_.answer(u, "change_holder_value");
        if (everyHandFinished()) dealerPlays();
    }
}

void BlackjackTable::onOther(User& u, const std::string& request, const rt::Record&) {
    Player& p = players_[&u];
    if (!p.hand || phase_ != Phase::Playing || p.hand->finished()) return;
    if (request == "card_split") {
        if (p.hand->split() != bj::Refusal::None) return;
        afterDecision(u);
        world_.answer(u, "split_completed");
    } else if (request == "surrender_game") {
        if (p.hand->surrender() != bj::Refusal::None) return;
        afterDecision(u);
        reportAlone(u, p);
        world_.answer(u, "surrender_completed");
        if (everyHandFinished()) dealerPlays();
    } else if (request == "insure_game") {
        if (p.hand->insure(dealer_) != bj::Refusal::None) return;
        publishUser(u, p);
        world_.answer(u, "insurance_accepted");
    }
}

void BlackjackTable::placeBet(User& u, int amount) {
    Player& p = players_[&u];
    if (amount <= 0 || amount > config_.maxBet || p.pendingBet > 0) return;
    if (p.hand && !p.reported && phase_ != Phase::Idle) return;  // still in this round's hand
    p.pendingBet = amount;
    maybeDeal();
}

void BlackjackTable::maybeDeal() {
    if (phase_ == Phase::Playing || phase_ == Phase::Settling) return;
    bool all = true, any = false;
    for (auto& [user, p] : players_) {
        if (p.seat < 0 && p.pendingBet == 0) continue;  // watching
        any = any || p.pendingBet > 0;
        all = all && p.pendingBet > 0;
    }
    if (!any) return;
    if (all) return deal();
    if (phase_ == Phase::Idle) {
        phase_ = Phase::Betting;
        std::weak_ptr<bool> alive = alive_;
        betTimer_ = world_.clock().schedule(config_.betWindowMs, [this, alive] {
            if (alive.expired()) return;
            betTimer_ = 0;
            if (phase_ == Phase::Betting) deal();
        });
    }
}

void BlackjackTable::deal() {
    world_.clock().cancel(betTimer_);
    betTimer_ = 0;
    if (shoe_.pastCut()) shoe_.shuffle();
    if (!config_.fixedShoe.empty() && round_ == 0) shoe_.putOnTop(config_.fixedShoe);
    ++round_;
    dealt_.clear();
    for (auto& [user, p] : players_)
        if (p.pendingBet > 0) dealt_.push_back(user);
    std::stable_sort(dealt_.begin(), dealt_.end(), [this](User* a, User* b) {
        int sa = players_[a].seat, sb = players_[b].seat;
        return (sa < 0 ? 99 : sa) < (sb < 0 ? 99 : sb);
    });
    if (dealt_.empty()) {
        phase_ = Phase::Idle;
        return;
    }
    phase_ = Phase::Playing;
    metrics::hands_dealt(dealt_.size());
    // Two cards to each player in seat order, then the dealer's up card.
    std::vector<std::pair<bj::Card, bj::Card>> cards;
    for (std::size_t i = 0; i < dealt_.size(); ++i) cards.push_back({draw(), draw()});
    dealer_ = {draw()};
    publishDealer();
    for (std::size_t i = 0; i < dealt_.size(); ++i) {
        Player& p = players_[dealt_[i]];
        p.hand.emplace(p.pendingBet, cards[i].first, cards[i].second);
        p.pendingBet = 0;
        p.reported = false;
        p.handId = config_.instance + "-" + room_.name + "-" + std::to_string(round_) + "-" + std::to_string(i + 1);
        publishUser(*dealt_[i], p);
    }
    for (User* u : dealt_) world_.answer(*u, "Game_cards_thrown");
    std::weak_ptr<bool> alive = alive_;
    std::uint64_t round = round_;
    turnTimer_ = world_.clock().schedule(config_.turnMs, [this, alive, round] {
        if (alive.expired() || round != round_ || phase_ != Phase::Playing) return;
        turnTimer_ = 0;
        standAll();
    });
}

void BlackjackTable::standAll() {
    for (User* u : dealt_) {
        Player& p = players_[u];
        while (p.hand && !p.hand->finished()) p.hand->stand();
        publishUser(*u, p);
    }
    dealerPlays();
}

void BlackjackTable::afterDecision(User& u) {
    publishUser(u, players_[&u]);
}

bool BlackjackTable::everyHandFinished() const {
    for (User* u : dealt_) {
        auto it = players_.find(u);
        if (it != players_.end() && it->second.hand && !it->second.hand->finished()) return false;
    }
    return true;
}

std::vector<User*> BlackjackTable::roundPlayers() const {
    std::vector<User*> out;
    for (User* u : dealt_) {
        auto it = players_.find(u);
        if (it != players_.end() && it->second.hand && !it->second.reported) out.push_back(u);
    }
    return out;
}

void BlackjackTable::dealerPlays() {
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Settling;
    world_.clock().cancel(turnTimer_);
    turnTimer_ = 0;
    std::vector<User*> live = roundPlayers();
    // The dealer's second card comes now, then cards to 17; every step is shown.
    do {
        dealer_.push_back(draw());
        publishDealer();
        for (User* u : live) world_.answer(*u, "get_dealer_cards");
    } while (bj::dealer_draws(dealer_));
    std::vector<HandReport> reports;
    for (User* u : live) {
        Player& p = players_[u];
        p.hand->settle(dealer_);
        p.reported = true;
        publishUser(*u, p);
        reports.push_back({u->name, p.handId, room_.name, p.hand->baseStake(), p.hand->staked(), p.hand->returned(),
                           p.hand->insurancePaid(), p.hand->returned() > 0 ? "returned" : "lost"});
    }
    handsPlayed_ += reports.size();
    std::weak_ptr<bool> alive = alive_;
    std::vector<std::string> names;
    for (User* u : live) names.push_back(u->name);
    auto ack = world_.deferAck();
    reporter_.report(std::move(reports), [this, alive, names, ack] {
        if (alive.expired()) return ack();
        // Results go out once the web host holds them; a player who left meanwhile hears none.
        for (const auto& name : names)
            for (User* u : room_.members)
                if (u->name == name) world_.answer(*u, "show_game_result");
        ack();
        finishRound();
    });
}

void BlackjackTable::finishRound() {
    phase_ = Phase::Idle;
    dealt_.clear();
    for (auto& [u, p] : players_) p.hand.reset();
    maybeDeal();  // bets placed during the round
}

void BlackjackTable::reportAlone(User& u, Player& p) {
    p.reported = true;
    ++handsPlayed_;
    reporter_.report({{u.name, p.handId, room_.name, p.hand->baseStake(), p.hand->staked(), p.hand->returned(), 0,
                       p.hand->surrendered() ? "surrendered" : "forfeited"}},
                     [] {});
}

void BlackjackTable::onUserLeave(User& u) {
    auto it = players_.find(&u);
    if (it == players_.end()) return;
    Player& p = it->second;
    // Leaving mid-hand forfeits that hand's stake and nothing more; the others play on.
    if (p.hand && !p.reported && phase_ == Phase::Playing) {
        p.hand->forfeit();
        reportAlone(u, p);
    }
    std::erase(dealt_, &u);
    players_.erase(it);
    if (phase_ == Phase::Playing && everyHandFinished() && !roundPlayers().empty())
        dealerPlays();
    else if (phase_ == Phase::Playing && roundPlayers().empty())
        finishRound();
    else if (phase_ == Phase::Betting)
        maybeDeal();
}

void BlackjackTable::publishUser(User& u, const Player& p) {
    const bj::SeatHand* h = p.hand ? &*p.hand : nullptr;
    world_.setUserVariables(u, {{"user_game_details", hand_details(h, p.seat, p.reported)},
                                {"user_cards", hand_cards(h)}});
}

void BlackjackTable::publishDealer() {
    world_.setRoomVariables(room_, {{"banker_card", dealer_cards(dealer_)},
                                    {"delearActivity", rt::Record{{"total_weight", bj::hand_total(dealer_)}}}});
}

}  // namespace roomserver
