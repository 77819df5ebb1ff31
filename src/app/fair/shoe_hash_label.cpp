#include "fair/shoe_hash_label.hpp"

#include "common/Globe.hpp"
#include "common/RoomLink.hpp"

namespace fair {

ShoeHashLabel::ShoeHashLabel(rt::Scheduler& scheduler, double x, double y) : rt::TextField("shoe_hash_txt", 560, 32) {
    this->x = x;
    this->y = y;
    style.size = 11;
    style.color = rt::Color::parse("#f4d27a");
    style.wrap = true;
    mouseEnabled = false;
    timer_ = std::make_unique<rt::Timer>(scheduler, 500);
    timer_->addEventListener(rt::TIMER, this, &ShoeHashLabel::onTick);
    timer_->start();
    rt::Event first(rt::TIMER);
    onTick(first);
}

ShoeHashLabel::~ShoeHashLabel() {
    timer_->removeEventListener(rt::TIMER, this, &ShoeHashLabel::onTick);
}

void ShoeHashLabel::onTick(rt::Event&) {
    auto& link = Globe::self().Global_Link;
    if (!link || !link->link_Room) return;
    std::string hash = rt::to_text(link->link_Room->getVariable("shoe_hash"));
    const rt::Value& revealed = link->link_Room->getVariable("shoe_revealed");
    std::string seed = revealed.is_record() ? rt::to_text(revealed["seed"]) : std::string();
    std::string t = hash.empty() ? std::string() : "Shoe commitment (SHA-256 of its seed): " + hash;
    if (!seed.empty()) t += "\nLast shoe's seed, revealed: " + seed;
    text = t;
}

}  // namespace fair
