#include "MiniGame/Solitare/BonusGame.hpp"

#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/Globe.hpp"
#include "runtime/text_field.hpp"

namespace {
const char* kSlots[] = {"close0_mc", "close1_mc", "close2_mc", "close3_mc"};
}

BonusGame::BonusGame(rt::Runtime& rt, GameScreen& screen)
    : rt::Element("bonusGame"), rt_(rt), allDisplay(screen), share_(std::make_shared<FaceBook_share>()) {}

BonusGame::~BonusGame() {
    closeNow();
}

void BonusGame::text(const char* name, const std::string& t) {
    if (!panel_) return;
    if (auto* f = dynamic_cast<rt::TextField*>(panel_->findDescendant(name))) f->text = t;
}

void BonusGame::showCard(const std::string& slot, const std::string& art) {
    rt::Element* s = panel_ ? panel_->findDescendant(slot) : nullptr;
    if (!s) return;
    if (rt::Element* old = s->getChildByName("card")) s->removeChild(old);
    auto pic = rt_.art().build(art);
    if (!pic) return;
    pic->name = "card";
    pic->scaleX = pic->scaleY = 0.9;
    pic->mouseEnabled = false;
    s->addChild(pic);
}

void BonusGame::open() {
    panel_ = rt_.art().build("bonus_game");
    if (!panel_) panel_ = rt::make<rt::Element>("bonus_game");
    addChild(panel_);
    if (rt::Element* b = panel_->findDescendant("FB_SHARE"))
        b->addEventListener(rt::pointer::CLICK, this, &BonusGame::Facebook_Share);
    Total_timer = std::make_unique<rt::Timer>(rt_.scheduler(), 1000);
    Total_timer->addEventListener(rt::TIMER, this, &BonusGame::onCountdown);
    Total_timer->start();
    Globe::self().Bonus_Game = true;
    for (const char* slot : kSlots) {
        showCard(slot, "card0");
        if (rt::Element* s = panel_->findDescendant(slot)) s->addEventListener(rt::pointer::CLICK, this, &BonusGame::onPick);
    }
    base_card = allDisplay.round().bonusBase();
    showCard("open_mc", base_card > 0 ? "card_1_" + std::to_string(base_card) : std::string("card0"));
    text("Bonus_txt", std::to_string(Total_Count));
    text("win_txt", "");
}

void BonusGame::onCountdown(rt::Event&) {
    --Total_Count;
    text("Bonus_txt", std::to_string(Total_Count));
    if (Total_Count <= 0) close();
}

void BonusGame::onPick(rt::Event& e) {
    for (const char* slot : kSlots)
        if (rt::Element* s = panel_->findDescendant(slot)) s->removeEventListener(rt::pointer::CLICK, this, &BonusGame::onPick);
    pickSlot_ = e.currentTarget ? e.currentTarget->name : kSlots[0];
    auto pick = allDisplay.pickBonus();
    if (!pick) return;
    if (pick->openCard > 0) showPick(*pick);  // else its outcome comes with the web host's answer
}

void BonusGame::told(int base, const std::optional<solitaire::Round::Pick>& pick) {
    if (base > 0 && base_card == 0) {
        base_card = base;
        showCard("open_mc", "card_1_" + std::to_string(base_card));
    }
    if (pick && pick->openCard > 0 && open_card == 0 && !pickSlot_.empty()) showPick(*pick);
}

void BonusGame::showPick(const solitaire::Round::Pick& pick) {
    open_card = pick.openCard;
    text("win_txt", pick.won ? "You Won the Round..." : "You loss the Round...");
    showCard(pickSlot_, "card_1_" + std::to_string(open_card));
    bonus_timer = std::make_unique<rt::Timer>(rt_.scheduler(), 1000);
    bonus_timer->addEventListener(rt::TIMER, this, &BonusGame::onPause);
    bonus_timer->start();
}

void BonusGame::onPause(rt::Event&) {
    if (++bonus_count >= 3) close();
}

void BonusGame::closeNow() {
    if (closed_) return;
    closed_ = true;
    if (Total_timer) Total_timer->stop();
    if (bonus_timer) bonus_timer->stop();
    removeFromParent();
    Globe::self().Bonus_Game = false;
}

void BonusGame::close() {
    if (closed_) return;
    auto keep = shared_from_this();
    closeNow();
    allDisplay.onBonusClosed();
}

void BonusGame::Facebook_Share(rt::Event&) {
    std::string link = rt_.settings().get("web_link");
    std::string host = rt_.settings().get("web_host");
    share_->init(share_post(allDisplay.variant.bonusShareDescription, link, host + allDisplay.variant.bonusShareImage));
}
