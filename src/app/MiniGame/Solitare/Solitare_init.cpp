#include "MiniGame/Solitare/Solitare_init.hpp"

#include "common/Globe.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/text_field.hpp"

SolitaireHolder::SolitaireHolder(rt::Runtime& rt, const SolitaireVariant& v)
    : rt::Element(v.holder), rt_(rt), variant_(v) {}

void SolitaireHolder::start() {
    // Until the betting round exists, a table is dealt at once; the top bar stays down so
    // that its back button can take the player home.
    screen_ = std::make_shared<GameScreen>(rt_, variant_);
    addChild(screen_);
    screen_->showTableOnly();
    if (rt::Element* hud = screen_->findDescendant("topHud_mc")) {
        hud->visible = true;
        Globe& g = Globe::self();
        auto set = [hud](const char* n, const std::string& t) {
            if (auto* f = dynamic_cast<rt::TextField*>(hud->findDescendant(n))) f->text = t;
        };
        set("name_txt", g.userName.value_or(""));
        set("level_txt", std::to_string(g.user_level));
        set("coins_txt", std::to_string(g.user_coins));
        set("gold_txt", std::to_string(g.Gold_Coin));
        if (auto* bar = dynamic_cast<rt::Clip*>(hud->findDescendant("loader_mc"))) bar->gotoAndStop(g.percentage);
        if (auto* image = dynamic_cast<rt::PictureBox*>(hud->findDescendant("image"))) {
            image->visible = variant_.showsPicture;
            if (variant_.showsPicture && g.FB_ImageURL) image->load(*g.FB_ImageURL);
        }
        if (rt::Element* back = hud->findDescendant("back_btn"))
            back->addEventListener(rt::pointer::CLICK, this, &SolitaireHolder::onBack);
    }
    screen_->setInitCards();
}

void SolitaireHolder::onBack(rt::Event&) {
    Globe::self().custom_dispatcher.getData(rt::Record{{"message", variant_.closeMessage}});
}

std::shared_ptr<SolitaireHolder> Solitare_init(rt::Runtime& rt) {
    return std::make_shared<SolitaireHolder>(rt, SolitaireVariant::drawOne());
}

std::shared_ptr<SolitaireHolder> Solitare3_init(rt::Runtime& rt) {
    return std::make_shared<SolitaireHolder>(rt, SolitaireVariant::drawThree());
}
