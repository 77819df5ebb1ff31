#include "MiniGame/Solitare/GameScreen.hpp"

#include <cmath>

#include "MiniGame/Solitare/StaticLogic.hpp"
#include "runtime/log.hpp"
#include "runtime/text_field.hpp"

namespace {
constexpr double kOffScreenX = -200;
constexpr int kDealFrames = 60;

/// Rounds halves up, as the app's random draws do.
long round_half_up(double v) {
    return static_cast<long>(std::floor(v + 0.5));
}
}  // namespace

const std::vector<std::string>& GameScreen::listNames() {
    static const std::vector<std::string> names = {
        "piles1Arr",    "piles2Arr",    "piles3Arr",    "piles4Arr",    "piles5Arr",     "piles6Arr",    "piles7Arr",
        "complete1Arr", "complete2Arr", "complete3Arr", "complete4Arr", "deckClosedArr", "deckOpenedArr"};
    return names;
}

GameScreen::GameScreen(rt::Runtime& rt, const SolitaireVariant& v)
    : rt::Element("gameScreen"), variant(v), noOfOpenCardShow(v.noOfOpenCardShow), rt_(rt), sounds_(rt.sound()) {
    if (auto art = rt.art().build("gameScreenCls")) addChild(art);
    for (const auto& n : listNames()) lists_[n];
    scratchSpot_ = rt::make<rt::Element>();
    findSpots();  // the spots are looked up on every move: once is enough
}

GameScreen::~GameScreen() {
    rt_.scheduler().cancel(layoutCall_);
    rt_.scheduler().cancel(enableCall_);
    rt_.scheduler().cancel(gameOverCall_);
    rt_.stage().removeEventListener(rt::ENTER_FRAME, this, &GameScreen::onDealFrame);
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
    static const std::map<std::string, std::string> spots = {
        {"piles1Arr", "finder1_mc"},     {"piles2Arr", "finder2_mc"},   {"piles3Arr", "finder3_mc"},
        {"piles4Arr", "finder4_mc"},     {"piles5Arr", "finder5_mc"},   {"piles6Arr", "finder6_mc"},
        {"piles7Arr", "finder7_mc"},     {"complete1Arr", "match1_mc"}, {"complete2Arr", "match2_mc"},
        {"complete3Arr", "match3_mc"},   {"complete4Arr", "match4_mc"}, {"deckClosedArr", "getMore_mc"},
        {"deckOpenedArr", "openCard_mc"}};
    for (const auto& [list, spot] : spots)
        if (rt::Element* e = findDescendant(spot)) spots_[list] = e;
}

rt::Point GameScreen::getBestMovePos(const CardList& list, const rt::Element& spot) const {
    if (spot.name.rfind("match", 0) == 0) return {spot.x, spot.y};
    double y = spot.y;
    for (const auto& c : list) y += c->isOpen() ? 30 : 10;
    return {spot.x, y};
}

void GameScreen::setInitCards() {
    prepareCards();
    displayCards();
}

void GameScreen::prepareCards() {
    soltaireCards.clear();
    for (int i = 1; i <= 52; ++i) {
        int suit = (i + 12) / 13, rank = i % 13 == 0 ? 13 : i % 13;
        soltaireCards.push_back("card_" + std::to_string(suit) + "_" + std::to_string(rank));
    }
    setRan();
}

void GameScreen::setRan() {
    std::vector<std::string> shuffled;
    while (!soltaireCards.empty()) {
        double r = rt_.random().next();
        auto n = static_cast<double>(soltaireCards.size());
        auto at = static_cast<std::size_t>(round_half_up(r * (n - 1)));
        shuffled.push_back(soltaireCards[at]);
        soltaireCards.erase(soltaireCards.begin() + static_cast<std::ptrdiff_t>(at));
    }
    soltaireCards = std::move(shuffled);
}

std::shared_ptr<CardBase> GameScreen::makeCard(const std::string& type, const std::string& list, rt::Point rest) {
    auto card = std::make_shared<CardBase>(type, rt_.art());
    card->finalPosX = rest.x;
    card->finalPosY = rest.y;
    card->curPosArrName = list;
    card->addEventListener(rt::pointer::UP, this, &GameScreen::onCardMouseAction);
    card->addEventListener(rt::pointer::CLICK, this, &GameScreen::onCardMouseAction);
    addChild(card);
    lists_[list].push_back(card);
    return card;
}

void GameScreen::displayCards() {
    disableScreen();
    int s = static_cast<int>(std::floor(rt_.random().next() * 27)) + 1;
    sounds_.card_sound("card_arrange");
    starIndex_ = -1;
    std::size_t i = 0;
    for (int p = 1; p <= 7; ++p) {
        std::string name = "piles" + std::to_string(p) + "Arr";
        rt::Element& spot = getMcFromArrStr(name);
        for (int k = 0; k < p; ++k, ++i) {
            auto card = makeCard(soltaireCards.at(i), name, {spot.x, spot.y + 10.0 * k});
            card->x = kOffScreenX;
            card->y = 0;
            if (static_cast<int>(i) > s && starIndex_ < 0 && k != p - 1) {
                card->setStarCard(true);
                starIndex_ = static_cast<int>(i);
            }
        }
    }
    rt::Element& stock = getMcFromArrStr("deckClosedArr");
    for (; i < soltaireCards.size(); ++i) {
        auto card = makeCard(soltaireCards[i], "deckClosedArr", {stock.x, stock.y});
        card->x = kOffScreenX;
        card->y = 0;
    }
    soltaireCards.clear();
    startingAnimation();
}

void GameScreen::startingAnimation() {
    for (int p = 1; p <= 7; ++p) {
        auto& pile = lists_["piles" + std::to_string(p) + "Arr"];
        for (std::size_t k = 0; k < pile.size(); ++k) {
            auto card = pile[k];
            rt::TweenTo to;
            to.x = card->finalPosX;
            to.y = card->finalPosY;
            rt::TweenOptions o;
            o.seconds = 0.3;
            o.ease = rt::ease::bounceOut;
            o.delay = static_cast<double>(k + static_cast<std::size_t>(p) - 1) * 0.1;
            if (k + 1 == pile.size()) o.onComplete = [card] { card->cardState(true, true); };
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
    if (++dealFrames_ < kDealFrames) return;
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
    enableCall_ = rt_.delayedCall(ms, [this] { enableScreen(); });
}

void GameScreen::setPosition(const std::map<std::string, std::vector<Placed>>& position) {
    for (auto& [name, list] : lists_) {
        for (auto& c : list) removeChild(c.get());
        list.clear();
    }
    for (const auto& n : listNames()) {
        auto it = position.find(n);
        if (it == position.end()) continue;
        rt::Element& spot = getMcFromArrStr(n);
        for (const auto& p : it->second) {
            auto card = makeCard(p.type, n, getBestMovePos(lists_[n], spot));
            card->cardState(p.faceUp, false);
            if (p.star) card->setStarCard(true);
            card->x = card->finalPosX;
            card->y = card->finalPosY;
        }
    }
    if (!lists_["deckOpenedArr"].empty()) {
        // The waste lies fanned at once, as its layout leaves it.
        arrageOpenDeckCard();
        for (auto& c : lists_["deckOpenedArr"]) {
            rt_.tweens().killTweensOf(c.get());
            c->y = c->finalPosY;
        }
    }
    enableStage();
}

void GameScreen::showTableOnly() {
    for (const char* hidden : {"bottomHud_mc", "topHud_mc", "backHide_mc", "autocomplete_mc", "complete_mc",
                               "Coin_Details_mc", "gameover_mc", "gameclose_mc", "Coin_alert"})
        if (rt::Element* e = findDescendant(hidden)) e->visible = false;
    if (auto* d = findDescendant("gameDetails_mc")) d->visible = true;
}

void GameScreen::onGameOver(bool won) {
    // The round's panels, reports and award come with the round flow; the table stops here.
    disableScreen();
    rt::log::info(std::string("solitaire: game over, ") + (won ? "won" : "timed out"));
    if (auto* t = dynamic_cast<rt::TextField*>(findDescendant("gameId_txt"))) t->text = won ? "Won!" : "Time up";
}

void GameScreen::startBonusGame(CardBase&) {}
