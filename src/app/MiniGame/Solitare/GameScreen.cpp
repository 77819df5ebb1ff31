#include "MiniGame/Solitare/GameScreen.hpp"

#include <algorithm>
#include <cmath>

#include "MiniGame/Solitare/BackgroundVerdict.hpp"
#include "MiniGame/Solitare/BonusGame.hpp"
#include "MiniGame/Solitare/SolutionReplay.hpp"
#include "common/FaceBook_share.hpp"
#include "common/Globe.hpp"
#include "fair/seeds_panel.hpp"
#include "rules/solitaire/pace.hpp"
#include "runtime/text_field.hpp"

namespace {
constexpr double kOffScreenX = -200;
/// The lowest a card's centre may rest: its lower edge on the stage's bottom (cards are 88
/// units tall at 0.9 scale).
constexpr double kLowestCentre = 480 - 88 * 0.9 / 2;
constexpr double kUpGap = 30, kDownGap = 10;
}  // namespace

const std::vector<std::string>& GameScreen::listNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int id = 0; id < solitaire::kListCount; ++id) n.push_back(solitaire::list_name(id));
        return n;
    }();
    return names;
}

GameScreen::GameScreen(rt::Runtime& rt, const SolitaireVariant& v)
    : rt::Element("gameScreen"),
      variant(v),
      noOfOpenCardShow(v.noOfOpenCardShow),
      rt_(rt),
      sounds_(rt.sound()),
      round_(solitaire::Round::at(solitaire::Table(v.noOfOpenCardShow), appDraw())),
      dragOn_(rt.settings().get("solitaire_drag") == "on"),
      share_(std::make_shared<FaceBook_share>()),
      practice_(rt.settings().get("solitaire_practice") == "on") {
    if (auto art = rt.art().build("gameScreenCls")) {
        addChild(art);
        // The bars and panels lie over the cards, which are the screen's own children: they
        // become the screen's children too, so that they can be put on top of everything.
        for (const char* name : {"scroller_mc", "topHud_mc", "bottomHud_mc", "Coin_alert", "gameover_mc",
                                 "complete_mc", "Coin_Details_mc", "autocomplete_mc", "gameclose_mc", "solution_mc"})
            if (rt::Element* e = art->findDescendant(name)) {
                auto keep = e->shared_from_this();
                e->removeFromParent();
                addChild(keep);
            }
    }
    if (rt::Element* hud = getChildByName("topHud_mc")) hud->addChild(std::make_shared<fair::SeedsButton>(rt, 310, 10));
    for (const auto& n : listNames()) lists_[n];
    scratchSpot_ = rt::make<rt::Element>();
    findSpots();  // the spots are looked up on every move: once is enough
}

GameScreen::~GameScreen() {
    rt_.scheduler().cancel(layoutCall_);
    rt_.scheduler().cancel(enableCall_);
    rt_.scheduler().cancel(gameOverCall_);
    rt_.stage().removeEventListener(rt::ENTER_FRAME, this, &GameScreen::onDealFrame);
    rt_.stage().removeEventListener(rt::pointer::MOVE, this, &GameScreen::onDragMove);
    rt_.stage().removeEventListener(rt::pointer::UP, this, &GameScreen::onDragRelease);
    if (_bonusGame) _bonusGame->closeNow();
    if (verdictJob_) verdictJob_->cancel();
}

GameScreen::CardList& GameScreen::getArr(const std::string& name) {
    auto it = lists_.find(name);
    if (it != lists_.end()) return it->second;
    scratch_.clear();
    return scratch_;
}

rt::Element& GameScreen::getMcFromArrStr(const std::string& name) {
    auto it = spots_.find(name);
    if (it != spots_.end()) return *it->second;
    scratchSpot_ = rt::make<rt::Element>();
    return *scratchSpot_;
}

void GameScreen::findSpots() {
    static const char* spots[solitaire::kListCount] = {
        "finder1_mc", "finder2_mc", "finder3_mc", "finder4_mc", "finder5_mc",  "finder6_mc",  "finder7_mc",
        "match1_mc",  "match2_mc",  "match3_mc",  "match4_mc",  "getMore_mc", "openCard_mc"};
    for (int id = 0; id < solitaire::kListCount; ++id)
        if (rt::Element* e = findDescendant(spots[id])) spots_[solitaire::list_name(id)] = e;
}

rt::Point GameScreen::restOf(int id, std::size_t index) const {
    auto it = spots_.find(solitaire::list_name(id));
    rt::Point spot = it == spots_.end() ? rt::Point{0, 0} : rt::Point{it->second->x, it->second->y};
    if (!solitaire::is_pile(id)) return spot;
    const auto& cards = round_.table().list(id);
    if (cards.empty()) return spot;
    // A long pile is fanned tighter, just enough for its last card to stay on the stage.
    double down = 0, up = 0;
    for (std::size_t i = 0; i + 1 < cards.size(); ++i) (cards[i].faceUp ? up : down) += 1;
    double upGap = kUpGap;
    double room = kLowestCentre - spot.y - down * kDownGap;
    if (up > 0 && spot.y + down * kDownGap + up * kUpGap > kLowestCentre) upGap = std::max(room / up, 0.0);
    double y = spot.y;
    for (std::size_t i = 0; i < index && i < cards.size(); ++i) y += cards[i].faceUp ? upGap : kDownGap;
    return {spot.x, y};
}

void GameScreen::relayout(int id, rt::Ease ease) {
    CardList& list = lists_[solitaire::list_name(id)];
    for (std::size_t i = 0; i < list.size(); ++i) {
        rt::Point p = restOf(id, i);
        CardBase& c = *list[i];
        if (c.finalPosX == p.x && c.finalPosY == p.y && atRest(c)) continue;
        c.finalPosX = p.x;
        c.finalPosY = p.y;
        slideTo(c, p.x, p.y, 0.3, ease);
    }
}

void GameScreen::sync(int id) {
    const std::string& name = solitaire::list_name(id);
    CardList& shown = lists_[name];
    shown.clear();
    for (const auto& c : round_.table().list(id)) {
        auto& card = cards_[c.type()];
        card->curPosArrName = name;
        shown.push_back(card);
    }
}

void GameScreen::syncFaces(int id) {
    const auto& model = round_.table().list(id);
    CardList& shown = lists_[solitaire::list_name(id)];
    bool turnedUp = false;
    for (std::size_t i = 0; i < shown.size() && i < model.size(); ++i)
        if (shown[i]->isOpen() != model[i].faceUp) {
            turnedUp = turnedUp || model[i].faceUp;
            shown[i]->cardState(model[i].faceUp, true);
        }
    if (turnedUp && solitaire::is_pile(id)) sounds_.card_sound("card_flip");
}

int GameScreen::listOf(const CardBase& card) const {
    return solitaire::list_by_name(card.curPosArrName);
}

std::size_t GameScreen::indexOf(const CardBase& card) const {
    auto it = lists_.find(card.curPosArrName);
    if (it == lists_.end()) return 0;
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].get() == &card) return i;
    return it->second.size();
}

solitaire::Draw GameScreen::appDraw() const {
    // The runtime's source as it is at each draw: tests put a scripted one in its place.
    return [&rt = rt_] { return rt.random().next(); };
}

void GameScreen::setInitCards() {
    round_ = seed_ ? solitaire::Round(*seed_, variant.noOfOpenCardShow)
                   : solitaire::Round(appDraw(), variant.noOfOpenCardShow);
    Globe::self().Bonus_Status = round_.bonusStatus();
    displayCards();
}

void GameScreen::prepareCards() {
    soltaireCards.clear();
    for (const auto& c : solitaire::Table::deck()) soltaireCards.push_back(c.type());
    setRan();
}

void GameScreen::setRan() {
    std::vector<std::string> shuffled;
    for (std::size_t i : solitaire::Table::shuffle_order(soltaireCards.size(), appDraw()))
        shuffled.push_back(soltaireCards[i]);
    soltaireCards = std::move(shuffled);
}

std::shared_ptr<CardBase> GameScreen::makeCard(const solitaire::Card& c, int list) {
    auto card = std::make_shared<CardBase>(c.type(), rt_.art());
    card->curPosArrName = solitaire::list_name(list);
    card->addEventListener(rt::pointer::UP, this, &GameScreen::onCardMouseAction);
    card->addEventListener(rt::pointer::CLICK, this, &GameScreen::onCardMouseAction);
    if (dragOn_) card->addEventListener(rt::pointer::DOWN, this, &GameScreen::onCardPressed);
    if (c.star) card->setStarCard(true);
    addChild(card);
    cards_[c.type()] = card;
    return card;
}

void GameScreen::displayCards() {
    disableScreen();
    sounds_.card_sound("card_arrange");
    dealt_ = round_.table();
    for (int id = 0; id < solitaire::kListCount; ++id) {
        const auto& model = round_.table().list(id);
        for (std::size_t k = 0; k < model.size(); ++k) {
            solitaire::Card dealt = model[k];
            auto card = makeCard(dealt, id);
            // The deal lays every pile card 10 apart, the face-up top card too.
            rt::Point spot = restOf(id, 0);
            card->finalPosX = spot.x;
            card->finalPosY = spot.y + (solitaire::is_pile(id) ? 10.0 * static_cast<double>(k) : 0);
            card->x = kOffScreenX;
            card->y = 0;
        }
        sync(id);
    }
    startingAnimation();
}

void GameScreen::startingAnimation() {
    for (int p = 1; p <= 7; ++p) {
        auto& pile = lists_[solitaire::list_name(solitaire::pile(p))];
        for (std::size_t k = 0; k < pile.size(); ++k) {
            auto card = pile[k];
            rt::TweenTo to;
            to.x = card->finalPosX;
            to.y = card->finalPosY;
            rt::TweenOptions o;
            o.seconds = 0.3;
            o.ease = rt::ease::bounceOut;
            o.delay = static_cast<double>(k + static_cast<std::size_t>(p) - 1) * 0.1;
            if (k + 1 == pile.size())
                o.onComplete = [card, sounds = sounds_]() mutable {
                    card->cardState(true, true);
                    sounds.card_sound("card_flip");
                };
            rt_.tweens().to(card, to, o);
        }
    }
    auto& stock = lists_["deckClosedArr"];
    for (std::size_t j = 0; j < stock.size(); ++j) {
        rt::TweenTo to;
        to.x = stock[j]->finalPosX;
        to.y = stock[j]->finalPosY;
        rt::TweenOptions o;
        o.seconds = 0.2;
        o.ease = rt::ease::bounceOut;
        o.delay = static_cast<double>(j) * 0.05 + 0.5;
        rt_.tweens().to(stock[j], to, o);
    }
    // A count of display frames, not of seconds.
    dealFrames_ = 0;
    rt_.stage().addEventListener(rt::ENTER_FRAME, this, &GameScreen::onDealFrame);
}

void GameScreen::onDealFrame(rt::Event&) {
    if (++dealFrames_ < solitaire::pace::kDealFrames) return;
    rt_.stage().removeEventListener(rt::ENTER_FRAME, this, &GameScreen::onDealFrame);
    enableStage();
}

void GameScreen::enableStage() {
    enableScreen();
    addEventListener(rt::pointer::CLICK, this, &GameScreen::onClickMain);
}

void GameScreen::disableScreen() {
    // The table itself keeps taking taps (and ignores them): they must not reach the lobby.
    mouseChildren = false;
}

void GameScreen::enableScreen() {
    mouseEnabled = true;
    mouseChildren = true;
}

void GameScreen::laterEnable(double ms) {
    disableScreen();
    rt_.scheduler().cancel(enableCall_);
    enableCall_ = rt_.delayedCall(ms, [this] {
        if (!gameOverPending_ && !over_) enableScreen();
    });
}

bool GameScreen::atRest(const CardBase& card) {
    return card.x == card.finalPosX && card.y == card.finalPosY;
}

void GameScreen::setPosition(const std::map<std::string, std::vector<Placed>>& position) {
    std::array<solitaire::Table::List, solitaire::kListCount> model;
    for (const auto& [name, placed] : position) {
        int id = solitaire::list_by_name(name);
        if (id < 0) continue;
        for (const auto& p : placed) {
            solitaire::Card c;
            std::sscanf(p.type.c_str(), "card_%d_%d", &c.suit, &c.rank);
            c.faceUp = p.faceUp;
            c.star = p.star;
            model[static_cast<std::size_t>(id)].push_back(c);
        }
    }
    solitaire::Table t(variant.noOfOpenCardShow);
    t.setPosition(model);
    layOut(t);
    enableStage();
}

void GameScreen::layOut(const solitaire::Table& t) {
    for (auto& [name, list] : lists_) list.clear();
    for (auto& [type, card] : cards_) removeChild(card.get());
    cards_.clear();
    round_ = solitaire::Round::at(t, appDraw());
    for (int id = 0; id < solitaire::kListCount; ++id) {
        const auto& cards = round_.table().list(id);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            auto card = makeCard(cards[i], id);
            card->cardState(cards[i].faceUp, false);
            rt::Point p = restOf(id, i);
            card->finalPosX = card->x = p.x;
            card->finalPosY = card->y = p.y;
        }
        sync(id);
    }
    if (!lists_["deckOpenedArr"].empty()) {
        // The waste lies fanned at once, as its layout leaves it.
        arrageOpenDeckCard();
        for (auto& c : lists_["deckOpenedArr"]) {
            rt_.tweens().killTweensOf(c.get());
            c->y = c->finalPosY;
        }
    }
}

void GameScreen::showTableOnly() {
    for (const char* hidden : {"bottomHud_mc", "topHud_mc", "autocomplete_mc", "complete_mc",
                               "Coin_Details_mc", "gameover_mc", "gameclose_mc", "Coin_alert"})
        if (rt::Element* e = findDescendant(hidden)) e->visible = false;
    if (auto* d = findDescendant("gameDetails_mc")) d->visible = true;
}

void GameScreen::startBonusGame(CardBase&) {
    showBonusGame();
}
