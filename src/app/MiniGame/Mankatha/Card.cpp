/*
 * Runs one Andar Bahar round on screen, from the face-down deck to the win report. Each accepted
 * tap slides the top card to its place; cards_open then turns it up and moves the rules round on
 * by one card. The first tap also sends the stakes, and the joker is turned up once both its slide
 * and the server's answer are done. Cards are read from the end of the deck, so indexNum, backs_
 * and the shared soltaireCards must stay in step. A match leads to settle, whose report brings
 * Play Again when it is answered or given up.
 */
#include "MiniGame/Mankatha/Card.hpp"

#include "common/app_sound.hpp"
#include "MiniGame/Mankatha/table_parts.hpp"
#include "MiniGame/Mankatha/winning_card.hpp"
#include "common/call_once.hpp"
#include "common/Amfcall.hpp"
#include "common/app_runtime.hpp"
#include "common/call_retrying.hpp"
#include "common/sound_controller.hpp"
#include "runtime/bar_clip.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

using namespace table_parts;
namespace ab = rules::andar_bahar;

namespace {
/// How long a win report is made again before Play Again comes without its answer.
constexpr double kWinReportGiveUpMs = 30 * 1000;

rt::Point position_of(const char* marker) {
    rt::Element* m = part(std::string("cont.") + marker);
    return m ? rt::Point{m->x, m->y} : rt::Point{0, 0};
}
/// The cards take no tap while one flies or waits for the deal; the top bar's way back to the
/// lobby stays open all the while.
void input_to_table(bool on) {
    if (rt::Element* cards = part("cont")) cards->mouseChildren = on;
}
rt::Value user_name() {
    const auto& n = Globe::self().userName;
    return n ? rt::Value(*n) : rt::Value(rt::Null{});
}
rt::Value round_id() {
    const auto& r = Globe::self().roundStr;
    return r ? rt::Value(*r) : rt::Value(rt::Null{});
}
rt::List texts(const std::vector<std::string>& v) {
    rt::List out;
    for (const auto& s : v) out.push_back(s);
    return out;
}
}  // namespace

// The backs are held by cont and can outlive this controller, so the listeners that point at it
// are removed here; a back already gone is skipped.
Card::~Card() {
    for (auto& w : backs_)
        if (auto b = w.lock()) b->detachAll(this);
}

void Card::playCardSound() {
    if (rt::Runtime* rt = app_runtime()) sound_controller(rt->sound()).card_sound("card");
}

// Lays 52 hidden backs on one spot, noting each in backs_ for the tap check and in cardArray for
// the table to show and clear. They are added from 1 to 52, so number 52 lies on top and goes
// first. The table must empty cardArray beforehand, as this appends to it.
void Card::CardGen() {
    Acards.clear();
    Bcards.clear();
    baharPos = position_of("bahar_ref").x;
    AndarPos = position_of("andar_ref").x;
    rt::Runtime* rt = app_runtime();
    rt::Element* cont = part("cont");
    if (!rt || !cont) return;
    rt::Point deck = position_of("card_ref");
    Globe& g = Globe::self();
    for (int n = 1; n <= 52; ++n) {
        rt::Element::Ptr back = rt->art().build("card0");
        // Without the art a plain element stands in, so backs_ still gets its 52 entries and the
        // numbering holds.
        if (!back) back = rt::make<rt::Element>("card0");
        back->x = deck.x;
        back->y = deck.y;
        back->visible = false;  // the deck shows once Deal is accepted
        back->addEventListener(rt::pointer::DOWN, this, &Card::card_click);
        cont->addChild(back);
        backs_.push_back(back);
        g.cardArray.push_back(back.get());
    }
}

// Accepts a tap on the top card of a running round, picks its place and slides it there. The sound
// comes first, so it plays even for a tap turned away.
void Card::card_click(rt::Event& e) {
    playCardSound();
    rt::Element* card = e.currentTarget;
    if (ended_ || !card || backs_.empty()) return;
    auto n = static_cast<std::size_t>(indexNum);
    // With indexNum 52 only backs_[51] passes, with 51 only backs_[50]; a tap on another back does
    // nothing.
    if (n < 1 || n > backs_.size() || backs_[n - 1].lock().get() != card) return;
    rt::Runtime* rt = app_runtime();
    rt::Element* cont = part("cont");
    if (!rt || !cont) return;
    if (!jokerSent_) sendJoker();  // the joker's move is the wait for the round's cards
    // Off until cards_open turns the card up, so a second tap cannot start another slide with the
    // same indexNum.
    input_to_table(false);
    cont->bringToFront(card);
    rt::Point to;
    if (!jokerOpen) {
        to = position_of("joker_card");
    } else if (cardTypeNum == 0) {
        to = {baharPos, position_of("bahar_ref").y};
        // Each card lies 30 further along than the last: from a marker at x 200, the side's cards
        // land at 200, 230, 260.
        baharPos += 30;
    } else {
        to = {AndarPos, position_of("andar_ref").y};
        AndarPos += 30;
    }
    auto self = std::static_pointer_cast<Card>(shared_from_this());
    rt->tweens().slide(*card, to.x, to.y, 0.3, rt::ease::linear, [self, card] { self->cards_open(*card); });
}

// Puts the face where the back lies, hides the back and takes the next step of the rules round. It
// runs at the end of each slide, and once more for a joker that dealArrived finds waiting.
void Card::cards_open(rt::Element& card) {
    if (!answered_) {
        waiting_ = card.shared_from_this();  // input stays off until the answer turns it up
        return;
    }
    Globe& g = Globe::self();
    // Built at the first card turned up and no sooner, because takeDeal may replace soltaireCards
    // until the answer is in.
    if (!dealt_) {
        dealt_ = std::make_unique<ab::Round>(g.soltaireCards);
        dealt_->stake(stakes_.andar, stakes_.bahar);
    }
    auto n = static_cast<std::size_t>(indexNum);
    if (n < 1 || n > g.soltaireCards.size()) return;
    const std::string name = g.soltaireCards[n - 1];
    rt::Runtime* rt = app_runtime();
    rt::Element* cont = part("cont");
    rt::Element* shown = nullptr;
    if (rt && cont) {
        rt::Element::Ptr face = rt->art().build(name);
        if (!face) face = rt::make<rt::Element>(name);
        face->name = name;
        face->x = card.x;
        face->y = card.y;
        shown = cont->addChild(face);
        g.cardArray.push_back(face.get());
    }
    card.visible = false;
    input_to_table(true);
    // One call for each card turned up keeps the rules round level with indexNum. A disagreement
    // is logged, and play goes on with the step's side.
    ab::Deal::Step step = dealt_->next();
    if (step.card != name) rt::log::error("andar bahar: the deal and the table disagree on " + name);
    if (!jokerOpen) {
        jokerOpen = true;
        jokerNum = std::to_string(ab::rank_of(name));
    } else {
        Acards = dealt_->deal().andarCodes();
        Bcards = dealt_->deal().baharCodes();
        // The sides alternate: a card that went to Bahar makes the next one Andar's. As
        // cardTypeNum starts at 0, the first card after the joker is Bahar's.
        cardTypeNum = step.to == ab::Side::Bahar ? 1 : 0;
        if (step.match) {
            settle();
            const bool bahar = dealt_->deal().winner() == ab::Side::Bahar;
            if (shown) mankatha::show_winning_card(*shown, (bahar ? stakes_.bahar : stakes_.andar) > 0);
        }
    }
    indexNum -= 1;
}

// With 50 on Andar and 20 on Bahar, andarBahar reads Andar-50~Bahar-20 and totalBet is 70.
void Card::sendJoker() {
    jokerSent_ = true;
    // No joker yet: the server deals it once the stakes are in.
    amfData = rt::Record{};
    amfData.set("userName", user_name());
    amfData.set("manpattanGameId", round_id());
    amfData.set("status", "joker");
    amfData.set("andarBahar", "Andar-" + stakes_.andarText + "~Bahar-" + stakes_.baharText);
    amfData.set("totalBet", rt::to_real(rt::Value(stakes_.andarText)) + rt::to_real(rt::Value(stakes_.baharText)));
    // Which round of the game this is, so the server deals it from its seed.
    amfData.set("round", static_cast<double>(round_));
    // Made again through a blink of the server (which deals a round once and answers the same
    // report with the same deal): a round dealt from the table's own shuffle could never pay.
    // A table left meanwhile asks no more.
    std::weak_ptr<Card> self = std::static_pointer_cast<Card>(shared_from_this());
    RetryHandlers h;
    h.answered = [self](const rt::Record& a) {
        if (auto card = self.lock()) {
            show_balance();
            card->joker_response(a);
        }
    };
    h.retrying = [] { set_text(part("balance_txt"), kReconnecting); };
    // leaveTable clears Globe's manga, which ends the retries even if something still holds this
    // card.
    h.stillWanted = [self] { return !self.expired() && Globe::self().manga; };
    call_retrying("palvena/palvena_manpattan/manpattanDeal", amfData, std::move(h));
}

// The server's deck must be in place before dealArrived, which may turn the joker up at once and
// build the round from it.
void Card::joker_response(const rt::Record& answer) {
    takeDeal(answer);
    if (rt::message_is(answer.get("message"), "2")) {
        rt::Element* panel = stage_part("status_result");
        set_text(stage_part("status_result.msg"), "You Dont Have Enough Coins To Bet");
        if (panel) {
            // Brought into view over the table for a few seconds: the round plays on.
            panel->visible = true;
            Globe::self().realStage->bringToFront(panel);
            std::weak_ptr<rt::Element> w = panel->shared_from_this();
            if (rt::Runtime* rt = app_runtime())
                rt->delayedCall(3000, [w] {
                    if (auto p = w.lock()) p->visible = false;
                });
        }
    }
    dealArrived();
}

// Replaces the shuffled deck only when deck_dealing makes 52 cards of the answer's joker and
// cards; otherwise soltaireCards stays as it was and the round uses that.
void Card::takeDeal(const rt::Record& answer) {
    if (!rt::message_is(answer.get("message"), "1")) return;  // "0", "2": dealt from the table's own shuffle
    const rt::Value& joker = answer.get("joker");
    const rt::Value& cards = answer.get("cards");
    std::vector<std::string> dealt;
    if (cards.is_list())
        for (const rt::Value& c : cards.as_list()) dealt.push_back(rt::to_text(c));
    std::vector<std::string> deck;
    if (joker.is_string()) deck = ab::deck_dealing(joker.as_string(), dealt);
    if (deck.size() != 52) {
        rt::log::error("andar bahar: the server's deal is not a round of this game");
        return;
    }
    Globe::self().soltaireCards = std::move(deck);
}

// The answer and the joker's slide can finish in either order. If the slide was first, the card is
// waiting and is opened now; if not, cards_open goes straight on when the slide ends. answered_
// must be set before the call, or the card would go back to waiting.
void Card::dealArrived() {
    answered_ = true;
    if (auto card = waiting_.lock()) {
        waiting_.reset();
        cards_open(*card);
    }
}

// Shows the result, credits the win and reports it. ended_ is set first because the cards already
// take taps again by now.
void Card::settle() {
    ended_ = true;
    Globe& g = Globe::self();
    g.winingAmount = 0;
    g.lossAmount = 0;
    set_visible(part("gover_mc"), true);
    // Reaches the table's Reset, which binds the panel's buttons; Play Again itself stays hidden
    // until rank_response.
    g.custom_dispatcher.getData(rt::Record{{"message", "Play Again"}});
    if (rt::Element* b = part("gover_mc.FB_SHARE")) b->addEventListener(rt::pointer::CLICK, this, &Card::Facebook_Share);
    ab::Settlement due = dealt_->settle();
    bool bahar = due.winner == ab::Side::Bahar;
    double winAmount = static_cast<double>(due.winAmount);
    g.winingAmount = winAmount;
    g.lossAmount = static_cast<double>(due.lostStake);
    set_text(part("gover_mc.status"), bahar ? "BAHAR WINS" : "ANDAR WINS");
    set_visible(part(bahar ? "gover_mc.Bahar_win" : "gover_mc.Andar_Win"), true);
    // DEAL has already taken both stakes, so the win is added and the loss is not taken off again.
    g.user_coins += static_cast<std::int64_t>(winAmount);
    app_sound(due.wonStake > 0 ? "win" : "lose");
    // The record still carries the round number, stakes and total set by sendJoker; the fields
    // below are added to it or replaced.
    amfData.set("userName", user_name());
    amfData.set("manpattanGameId", round_id());
    amfData.set("joker", dealt_->deal().joker());  // the server's joker, known since its deal came
    amfData.set("status", "win");
    amfData.set("winAmount", winAmount);
    amfData.set("loss", bahar ? stakes_.andarText : stakes_.baharText);
    amfData.set("andarCards", texts(Acards));
    amfData.set("baharCards", texts(Bcards));
    // The win report is made again through a blink of the server; Play Again comes with its
    // answer, or once the report is given up (the lobby button is there all along).
    auto self = std::static_pointer_cast<Card>(shared_from_this());
    RetryHandlers h;
    h.answered = [self](const rt::Record& a) {
        set_text(part("gover_mc.notice_txt"), "");
        self->win_response(a);
    };
    h.retrying = [] { set_text(part("gover_mc.notice_txt"), kReconnecting); };
    // This path skips win_response: no experience is awarded and the hat-trick count stays as it
    // was, but the player can go on.
    h.gaveUp = [self] {
        set_text(part("gover_mc.notice_txt"), Amfcall::kServerDownNotice);
        self->rank_response(false);
    };
    call_retrying("palvena/palvena_manpattan/manpattanDeal", amfData, std::move(h),
                  RetryPolicy{.giveUpAfterMs = kWinReportGiveUpMs});
}

void Card::win_response(const rt::Record& answer) {
    rt::log::debug("andar bahar win answer: " + rt::to_text(answer.get("message")));
    Globe& g = Globe::self();
    amfData = rt::Record{{"userName", user_name()}};
    int xp = static_cast<int>(dealt_->settle().experience);
    amfData.set("xp", xp);
    auto self = std::static_pointer_cast<Card>(shared_from_this());
    g.lvl_manage.award(xp, [self](bool ok) { self->rank_response(ok); });
    // Counts rounds in a row with nothing lost. With 50 on Andar alone, an Andar win leaves
    // lossAmount 0, so a count of 2 becomes 3 and the panel shows; with stakes on both sides one
    // is lost, and the count returns to 0.
    g.Hattrick = g.lossAmount <= 0 ? g.Hattrick + 1 : 0;
    if (g.Hattrick >= 3) {
        set_visible(part("Hattrick_win"), true);
        if (rt::Element* b = part("Hattrick_win.okay")) b->addEventListener(rt::pointer::CLICK, this, &Card::HATTRICK_WIN);
        if (rt::Element* b = part("Hattrick_win.FB_SHARE"))
            b->addEventListener(rt::pointer::CLICK, this, &Card::Facebook_Share1);
    }
}

// Last step of a round, reached after the award or when the report is given up. Play Again appears
// whatever ok says; only the gold text and level bar depend on it.
void Card::rank_response(bool ok) {
    Globe& g = Globe::self();
    if (ok) {
        set_text(part("topHud_mc.gold_txt"), Globe::coinsText(g.Gold_Coin));
        if (auto* bar = dynamic_cast<rt::Clip*>(part("topHud_mc.loader_mc"))) bar->gotoAndStop(g.percentage);
    }
    set_visible(part("gover_mc.pagain_mc"), true);
}

void Card::HATTRICK_WIN(rt::Event& e) {
    if (e.currentTarget) e.currentTarget->removeEventListener(rt::pointer::CLICK, this, &Card::HATTRICK_WIN);
    set_visible(part("Hattrick_win"), false);
}

namespace {
void share(FaceBook_share& s, const char* description, const char* link_setting, const char* picture) {
    rt::Runtime* rt = app_runtime();
    if (!rt) return;
    s.init(share_post(description, rt->settings().get(link_setting),
                      rt->settings().get("web_host") + "/lumvex_assets/FB_SHARE/" + picture));
}
}  // namespace

void Card::Facebook_Share(rt::Event&) {
    share(*share_, "ANDAR BAHAR WINNER", "store_link", "AndarBaharWinner.png");
}

void Card::Facebook_Share1(rt::Event&) {
    share(*share_, "ANDAR BAHAR HATRICK WINNER", "web_link", "AndarBahar_HattrickWinner.png");
}
