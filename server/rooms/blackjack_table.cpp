#include "blackjack_table.hpp"

#include <algorithm>

#include "rules/blackjack/seat_hand.hpp"
#include "rules/fair/seeds.hpp"
#include "rules/table_limits.hpp"
#include "runtime/exact_integer.hpp"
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

rt::Record hand_details(const bj::SeatHand* h, int seat, bool showResult, std::int64_t coins, bool settled) {
    auto flag = [&](int i, auto pred) { return h && i < h->handCount() && pred(h->hand(i)); };
    auto result = [&](int i, bj::Outcome o) { return showResult && flag(i, [o](const bj::PlayHand& x) { return x.outcome == o; }); };
    bool won = result(0, bj::Outcome::Won) || result(1, bj::Outcome::Won);
    return rt::Record{
        {"surrender", h && h->surrendered()},
        {"seat_no", seat},
        {"my_bet", h ? static_cast<std::int32_t>(h->baseStake()) : 0},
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
        // The balance the web host holds: a number, as balances pass what 32 bits carry.
        {"coins", static_cast<double>(coins)},
        {"settled", settled},
    };
}

BlackjackTable::BlackjackTable(World& world, Room& room, const TableConfig& config, HandReporter& reporter,
                               StakeTaker& stakes)
    : world_(world), room_(room), config_(config), reporter_(reporter), stakes_(stakes),
      shoe_(config.decks, config.penetration) {
    // What a blackjack pays here, for the felt to say (every other win pays even money).
    world_.setRoomVariables(room_, {{"banker_card", rt::List{}},
                                    {"delearActivity", rt::Record{{"total_weight", 0}}},
                                    {"blackjack_pays", rules::ratio_text(config_.payouts.blackjack)}});
    newShoe();
}

void BlackjackTable::newShoe() {
    if (!shoeSeed_.empty()) {
        revealedSeed_ = shoeSeed_;
        revealedHash_ = shoeHash_;
    }
    shoeSeed_ = fair::new_server_seed();
    shoeHash_ = fair::commitment_of(shoeSeed_);
    shoe_.shuffleFrom(shoeSeed_);
    world_.setRoomVariables(room_, {{"shoe_hash", shoeHash_},
                                    {"shoe_revealed", rt::Record{{"hash", revealedHash_}, {"seed", revealedSeed_}}}});
}

bj::Card BlackjackTable::drawInto(std::string& log, const char* sep) {
    bj::Card c = draw();
    log += sep + std::to_string(shoe_.lastPosition()) + "=" + bj::card_text(c);
    return c;
}

BlackjackTable::~BlackjackTable() {
    *alive_ = false;
    world_.clock().cancel(betTimer_);
    world_.clock().cancel(turnTimer_);
}

bj::Card BlackjackTable::draw() {
    return shoe_.draw();
}

User* BlackjackTable::userNamed(const std::string& name) {
    for (auto& [u, p] : players_)
        if (u->name == name) return u;
    return nullptr;
}

BlackjackTable::Player* BlackjackTable::playerWith(User* u, const std::string& hand) {
    if (!u) return nullptr;
    auto it = players_.find(u);
    if (it == players_.end()) return nullptr;
    Player& p = it->second;
    return p.handId == hand || p.pendingHand == hand ? &p : nullptr;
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
    bool inHand = p.hand && phase_ == Phase::Playing && !p.hand->finished() && p.asking.empty();
    if (request == "register my name") {
        std::int64_t seat = rt::exact_integer(params.get("seat_no")).value_or(-1);
        if (seat < 0 || seat >= room_.maxUsers || seat == p.seat) {
            if (!p.hand) publishUser(u, p);
            return;
        }
        for (auto& [other, q] : players_)
            if (other != &u && q.seat == seat) return world_.answer(u, "seat_taken");  // the first keeps it
        if (p.hand || p.pendingBet > 0) return;  // no changing seats with a stake on the table
        p.seat = static_cast<int>(seat);
        publishUser(u, p);
    } else if (request == "this is my bet") {
        // Read exactly: a bet past 32 bits, or with a fraction, is no bet (not one wrapped or cut).
        if (auto bet = rt::exact_integer(params.get("my_bet"))) placeBet(u, *bet);
    } else if (request == "give extra card" && inHand) {
        p.hand->hit(drawInto(p.log, " hit:"));
        afterDecision(u);
        world_.answer(u, "extra_game_card");
        if (everyHandFinished()) dealerPlays();
    } else if (request == "double_bet" && inHand && p.hand->canDouble()) {
        askExtra(u, p, "double", p.hand->extraStake(), &BlackjackTable::playDouble);
    } else if (request == "start dealer game" && inHand) {
        bool splitA = p.hand->isSplit() && p.hand->active() == 0;
        p.hand->stand();
        p.log += " stand";
        afterDecision(u);
        if (splitA) world_.answer(u, "change_holder_value");
        if (everyHandFinished()) dealerPlays();
    }
}

void BlackjackTable::onOther(User& u, const std::string& request, const rt::Record&) {
    Player& p = players_[&u];
    if (!p.hand || phase_ != Phase::Playing || p.hand->finished() || !p.asking.empty()) return;
    if (request == "card_split" && p.hand->canSplit()) {
        askExtra(u, p, "split", p.hand->extraStake(), &BlackjackTable::playSplit);
    } else if (request == "surrender_game") {
        // Late surrender: what comes back is known only with the dealer's hand, so the hand
        // waits for it like the others and is answered "surrender_completed" then.
        if (p.hand->surrender() != bj::Refusal::None) return;
        p.log += " surrender";
        afterDecision(u);
        if (everyHandFinished()) dealerPlays();
    } else if (request == "insure_game" && p.hand->canInsure(dealer_)) {
        askExtra(u, p, "insurance", p.hand->insuranceStake(), &BlackjackTable::playInsurance);
    }
}

void BlackjackTable::askExtra(User& u, Player& p, const std::string& step, std::int64_t amount, Extra then) {
    p.asking = step;
    std::string name = u.name, hand = p.handId;
    std::uint64_t round = round_;
    std::weak_ptr<bool> alive = alive_;
    auto ack = world_.deferAck();
    stakes_.take({name, hand, room_.name, step, amount},
                 [this, alive, name, hand, round, step, amount, then, ack](StakeAnswer a) {
                     if (alive.expired()) return ack();
                     world_.within(ack, [&] { extraAnswered(name, hand, round, step, amount, then, a); });
                     ack();
                 });
}

void BlackjackTable::extraAnswered(const std::string& name, const std::string& hand, std::uint64_t round,
                                   const std::string& step, std::int64_t amount, Extra then, StakeAnswer a) {
    {
        User* u = userNamed(name);
        Player* p = playerWith(u, hand);
        // A report made while the stake was on its way named it withdrawn: nothing more to do here.
        bool open = p && p->hand && !p->reported;
        if (p) {
            p->asking.clear();
            if (a.coins >= 0) p->coins = a.coins;
        }
        if (open) {
            // A lost answer may hide a stake the web host took, or takes later: the report names the
            // step withdrawn so that it goes back, and the hand plays on without it.
            std::erase(p->withdrawn, step);
            if (a.result == StakeAnswer::Unavailable) p->withdrawn.push_back(step);
        }
        bool playable = open && round == round_ && phase_ == Phase::Playing && !p->hand->finished();
        if (a.result == StakeAnswer::Taken && !playable) {
            // The hand moved on meanwhile (its turn ran out): the stake goes back with it.
            if (open) p->orphaned += amount;
        } else if (a.result == StakeAnswer::Taken) {
            (this->*then)(*u, *p);
        } else if (p) {
            publishUser(*u, *p);
            world_.answer(*u, "stake_refused");
        }
    }
}

void BlackjackTable::playDouble(User& u, Player& p) {
    p.hand->doubleDown(drawInto(p.log, " double:"));
    afterDecision(u);
    world_.answer(u, "extra_game_card");
    if (everyHandFinished()) dealerPlays();
}

void BlackjackTable::playSplit(User& u, Player& p) {
    p.log += " split";
    const char* sep = ":";
    p.hand->split([this, &p, &sep] {
        bj::Card c = drawInto(p.log, sep);
        sep = ",";
        return c;
    });
    afterDecision(u);
    world_.answer(u, "split_completed");
    if (everyHandFinished()) dealerPlays();  // split aces stand on their one card each
}

void BlackjackTable::playInsurance(User& u, Player& p) {
    p.hand->insure(dealer_);
    p.log += " insure";
    publishUser(u, p);
    world_.answer(u, "insurance_accepted");
}

void BlackjackTable::placeBet(User& u, std::int64_t amount) {
    Player& p = players_[&u];
    if (!bj::kBet.allows(amount) || p.pendingBet > 0) return;
    if (p.hand && !p.reported && phase_ != Phase::Idle) return;  // still in this round's hand
    p.pendingBet = amount;
    p.betTaken = false;
    p.pendingHand = config_.instance + "-" + room_.name + "-" + std::to_string(++nextHand_);
    std::string name = u.name, hand = p.pendingHand;
    std::weak_ptr<bool> alive = alive_;
    auto ack = world_.deferAck();
    stakes_.take({name, hand, room_.name, "bet", amount}, [this, alive, name, hand, amount, ack](StakeAnswer a) {
        if (!alive.expired()) world_.within(ack, [&] { betAnswered(name, hand, amount, a); });
        ack();
    });
    maybeDeal();
}

void BlackjackTable::betAnswered(const std::string& name, const std::string& hand, std::int64_t amount, StakeAnswer a) {
    User* u = userNamed(name);
    Player* p = playerWith(u, hand);
    if (!p || p->pendingHand != hand) {
        // The player left before the web host answered: whatever it took goes back.
        if (a.result != StakeAnswer::NotEnoughCoins) voidHand(name, hand, amount);
        return;
    }
    if (a.coins >= 0) p->coins = a.coins;
    if (a.result == StakeAnswer::Taken) {
        p->betTaken = true;
        publishUser(*u, *p);
        return maybeDeal();
    }
    // Not taken: the seat sits this hand out. A stake whose answer was lost may still have
    // been taken, so that hand is voided too.
    if (a.result == StakeAnswer::Unavailable) voidHand(name, hand, amount);
    p->pendingBet = 0;
    p->pendingHand.clear();
    publishUser(*u, *p);
    world_.answer(*u, "bet_refused");
    maybeDeal();
}

void BlackjackTable::voidHand(const std::string& player, const std::string& hand, std::int64_t bet) {
    HandReport r;
    r.player = player;
    r.handId = hand;
    r.room = room_.name;
    r.baseStake = bet;
    r.outcome = "void";
    reporter_.report(r, nullptr);
}

void BlackjackTable::maybeDeal() {
    if (phase_ == Phase::Playing || phase_ == Phase::Settling) return;
    bool all = true, any = false, asked = false;
    for (auto& [user, p] : players_) {
        if (p.seat < 0 && p.pendingBet == 0) continue;  // watching
        asked = asked || p.pendingBet > 0;
        any = any || p.betTaken;
        all = all && p.betTaken;
    }
    if (any && all) return deal();
    if (asked && phase_ == Phase::Idle) {
        phase_ = Phase::Betting;
        publishBetting(true);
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
    if (phase_ == Phase::Betting) publishBetting(false);
    if (shoe_.pastCut()) newShoe();
    if (!config_.fixedShoe.empty() && round_ == 0) shoe_.putOnTop(config_.fixedShoe);
    dealt_.clear();
    for (auto& [user, p] : players_)
        if (p.betTaken) dealt_.push_back(user);
    std::stable_sort(dealt_.begin(), dealt_.end(), [this](User* a, User* b) {
        int sa = players_[a].seat, sb = players_[b].seat;
        return (sa < 0 ? 99 : sa) < (sb < 0 ? 99 : sb);
    });
    if (dealt_.empty()) {
        // Only stakes still on their way: the window opens again when one is taken.
        phase_ = Phase::Idle;
        return;
    }
    ++round_;
    phase_ = Phase::Playing;
    metrics::hands_dealt(dealt_.size());
    // Two cards to each player in seat order, then the dealer's up card.
    std::vector<std::pair<bj::Card, bj::Card>> cards;
    std::vector<std::string> logs(dealt_.size());
    for (std::size_t i = 0; i < dealt_.size(); ++i) {
        bj::Card first = drawInto(logs[i], "deal:");
        cards.push_back({first, drawInto(logs[i], ",")});
    }
    dealerLog_.clear();
    dealer_ = {drawInto(dealerLog_, "")};
    publishDealer();
    for (std::size_t i = 0; i < dealt_.size(); ++i) {
        Player& p = players_[dealt_[i]];
        p.hand.emplace(p.pendingBet, cards[i].first, cards[i].second, config_.payouts);
        p.handId = p.pendingHand;
        p.pendingHand.clear();
        p.pendingBet = 0;
        p.betTaken = false;
        p.reported = false;
        p.orphaned = 0;
        p.withdrawn.clear();
        p.log = std::move(logs[i]);
        publishUser(*dealt_[i], p);
    }
    for (User* u : dealt_) world_.answer(*u, "Game_cards_thrown");
    if (everyHandFinished()) return dealerPlays();  // every seat holds a blackjack
    armTurn();
}

void BlackjackTable::armTurn() {
    world_.clock().cancel(turnTimer_);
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
        while (p.hand && !p.hand->finished()) {
            p.hand->stand();
            p.log += " stand";
        }
        publishUser(*u, p);
    }
    dealerPlays();
}

void BlackjackTable::afterDecision(User& u) {
    publishUser(u, players_[&u]);
    armTurn();  // the limit counts from the last decision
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

HandReport BlackjackTable::reportOf(const User& u, const Player& p, const std::string& outcome) const {
    const bj::SeatHand& h = *p.hand;
    HandReport r{u.name, p.handId, room_.name, h.baseStake(), h.staked() + p.orphaned, h.returned() + p.orphaned,
                 h.insurancePaid(), outcome};
    r.shoeHash = shoeHash_;
    r.log = "decks:" + std::to_string(shoe_.decks()) + " " + p.log + (p.orphaned > 0 ? " back:" + std::to_string(p.orphaned) : "") + " dealer:" + dealerLog_;
    r.revealedHash = revealedHash_;
    r.revealedSeed = revealedSeed_;
    r.withdrawn = p.withdrawn;
    if (!p.asking.empty() && std::find(r.withdrawn.begin(), r.withdrawn.end(), p.asking) == r.withdrawn.end())
        r.withdrawn.push_back(p.asking);  // its answer comes too late for this report
    return r;
}

void BlackjackTable::settleAndTell(User& u, Player& p, const std::string& answer, std::function<void()> after) {
    const char* outcome = p.hand->surrendered() ? "surrendered" : p.hand->returned() > 0 ? "returned" : "lost";
    HandReport r = reportOf(u, p, outcome);
    p.reported = true;
    p.settled = false;
    auto told = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = alive_;
    auto tell = [this, alive, told, name = u.name, hand = p.handId, answer, after](const Settlement* s) {
        // Both the booking and the wait's end come here; the first tells.
        if (alive.expired() || *told) return;
        *told = true;
        User* u = userNamed(name);
        if (Player* p = playerWith(u, hand)) {
            if (s) {
                p->settled = s->settled;
                if (s->coins >= 0) p->coins = s->coins;
            }
            publishUser(*u, *p);
            world_.answer(*u, answer);
        }
        if (after) after();
    };
    reporter_.report(r, [tell](Settlement s) { tell(&s); });
    world_.clock().schedule(config_.resultWaitMs, [tell] { tell(nullptr); });
}

void BlackjackTable::dealerPlays() {
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Settling;
    world_.clock().cancel(turnTimer_);
    turnTimer_ = 0;
    std::vector<User*> live = roundPlayers();
    // The dealer's second card comes now, then cards to 17; every step is shown.
    do {
        dealer_.push_back(drawInto(dealerLog_, ","));
        publishDealer();
        for (User* u : live) world_.answer(*u, "get_dealer_cards");
    } while (bj::dealer_draws(dealer_));
    auto ack = world_.deferAck();
    if (live.empty()) {
        ack();
        return finishRound();
    }
    auto left = std::make_shared<std::size_t>(live.size());
    for (User* u : live) {
        Player& p = players_[u];
        p.hand->settle(dealer_);
        const char* answer = p.hand->surrendered() ? "surrender_completed" : "show_game_result";
        settleAndTell(*u, p, answer, [this, left, ack] {
            if (--*left > 0) return;
            ack();
            finishRound();
        });
    }
}

void BlackjackTable::finishRound() {
    phase_ = Phase::Idle;
    dealt_.clear();
    for (auto& [u, p] : players_) p.hand.reset();
    // Shuffled now, so that the new shoe's commitment is shown before anyone bets on it.
    if (shoe_.pastCut()) newShoe();
    maybeDeal();  // bets placed during the round
}

void BlackjackTable::onUserLeave(User& u) {
    auto it = players_.find(&u);
    if (it == players_.end()) return;
    Player& p = it->second;
    // A stopping server ends the hands it cannot finish: void, every stake goes back.
    if (p.hand && !p.reported && phase_ != Phase::Idle && world_.isStopping()) {
        p.reported = true;
        voidHand(u.name, p.handId, p.hand->baseStake());
    }
    // Leaving mid-hand forfeits that hand's stakes and nothing more; the others play on.
    if (p.hand && !p.reported && phase_ == Phase::Playing) {
        p.hand->forfeit();
        p.log += " forfeit";
        p.reported = true;
        reporter_.report(reportOf(u, p, "forfeited"), nullptr);
    }
    // A bet taken for a hand not dealt yet goes back; one still asked for is voided when answered.
    if (p.betTaken) voidHand(u.name, p.pendingHand, p.pendingBet);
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
    rt::Record details = hand_details(h, p.seat, p.reported, p.coins, p.settled);
    // Between hands the others see the stake the web host took for the coming one.
    if (!h && p.betTaken) details.set("my_bet", static_cast<std::int32_t>(p.pendingBet));
    world_.setUserVariables(u, {{"user_game_details", details}, {"user_cards", hand_cards(h)}});
}

void BlackjackTable::publishBetting(bool open) {
    // The length of the window, not its end: the clients' clocks are not the server's.
    int ms = open ? static_cast<int>(config_.betWindowMs) : 0;
    world_.setRoomVariables(room_, {{"betting", rt::Record{{"open", open}, {"ms_left", ms}}}});
}

void BlackjackTable::publishDealer() {
    world_.setRoomVariables(room_, {{"banker_card", dealer_cards(dealer_)},
                                    {"delearActivity", rt::Record{{"total_weight", bj::hand_total(dealer_)}}}});
}

}  // namespace roomserver
