#include "View/MainView.hpp"

#include "View/practice_choice.hpp"
#include "common/coin_count.hpp"
#include "common/Globe.hpp"
#include "common/RoomLink.hpp"
#include "fair/seeds_panel.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "sign_out.hpp"

namespace {
struct TilePlace {
    const char* name;
    double x1, y1, x2, y2;
};
const TilePlace kTiles[] = {{"Card_1", -27, 90, -1200, 90},        {"Card_3", 176, 90, -900, 90},
                            {"Andar_Bahar", 392, 90, -600, 90},    {"Black_Jack", 574, 90, -300, 90},
                            {"Rummy_mc", 800, 90, 60, 90},         {"CasinoWar_mc", 1000, 90, 300, 90},
                            {"IndianFlush_mc", 1200, 90, 540, 90}};
const char* kGameTaps[] = {"solitare_mc", "solitare3_mc", "mangatha_mc", "blackjack_mc"};

struct Soon {
    const char* button;
    const char* text;
};
const Soon kComingSoon[] = {{"mail_mc", "Mail Page come Soon !!!"},
                            {"refer_mc", "Refer Page come Soon !!!"},
                            {"leader_mc", "Ledear Board Page come Soon !!!"},
                            {"reward_mc", "Rewards Page come Soon !!!"},
                            {"earn_mc", "Earn Coins Page come Soon !!!"},
                            {"achivement_mc", "Achievements Page come Soon !!!"},
                            {"offers_mc", "Offers Page come Soon !!!"},
                            {"chips_mc", "Free Chips Coming Soon !!!"},
                            {"gift_mc", "Gift Page coming soon !!!"}};

/// Solitaire tables from winnable deals for no coins, or rounds for coins (the default).
const char* kPractice = "solitaire_practice";

rt::TextField* text(rt::Clip& root, const char* name) {
    return dynamic_cast<rt::TextField*>(root.getChildByName(name));
}
}  // namespace

MainView::MainView(rt::Clip& root)
    : root_(root), share_(std::make_shared<FaceBook_share>()), scroll_Board(std::make_shared<scroll>(root)) {
    Globe& g = Globe::self();
    startDailyBonus();
    if (rt::Element* bonus = root.getChildByName("Daily_Bonus"))
        if (rt::Element* win = bonus->findDescendant("win_page")) win->visible = false;
    g.custom_dispatcher.addEventListener(DataEvent::DATA_RECEIVED, this, &MainView::onCoins);
    armButtons(true);
    if (rt::Element* back = root.getChildByName("Back_mc")) {
        back->visible = false;
        back->addEventListener(rt::pointer::CLICK, this, &MainView::onPage);
    }
    if (rt::Element* next = root.getChildByName("Next_mc"))
        next->addEventListener(rt::pointer::CLICK, this, &MainView::onPage);
    if (auto* image = dynamic_cast<rt::PictureBox*>(root.getChildByName("image"))) {
        image->visible = g.FB_LOG;
        if (g.FB_LOG && g.FB_ImageURL) image->load(*g.FB_ImageURL);
    }
    const std::pair<const char*, std::string> figures[] = {{"name_txt", g.userName.value_or("")},
                                                           {"level_txt", std::to_string(g.user_level)},
                                                           {"coins_txt", Globe::coinsText(g.user_coins)},
                                                           {"gold_txt", Globe::coinsText(g.Gold_Coin)}};
    for (const auto& [name, value] : figures)
        if (auto* t = text(root, name)) {
            t->text = value;
            t->selectable = false;
        }
    rt::Element* daily = root.findPath("hitter_mc.Daily_Coins");
    if (auto* t = daily ? daily->childAs<rt::TextField>("Bonus_Time") : nullptr) t->selectable = false;
    if (daily) daily->addEventListener(rt::pointer::CLICK, this, &MainView::Bonus_Click);
    g.lvl_manage.init_hud();
    if (rt::Runtime* rt = root.runtime()) practice_choice::restore(*rt);
    showPractice();
}

MainView::~MainView() {
    Globe::self().custom_dispatcher.detachAll(this);
    Globe::self().amf_instance.detachAll(this);
    armButtons(false);
    detachBonus();
}

void MainView::armButtons(bool on) {
    rt::Element* hitter = root_.getChildByName("hitter_mc");
    if (!hitter) return;
    for (const auto& child : hitter->children()) {
        if (on)
            child->addEventListener(rt::pointer::CLICK, this, &MainView::onButton);
        else
            child->removeEventListener(rt::pointer::CLICK, this, &MainView::onButton);
    }
}

void MainView::onButton(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string name = e.currentTarget->name;
    for (const auto& s : kComingSoon) {
        if (name == s.button) {
            if (auto* msg = text(root_, "msg_txt")) msg->text = s.text;
            return;
        }
    }
    rt::Runtime* rt = root_.runtime();
    Globe& g = Globe::self();
    if (name == "back_mc") {
        armButtons(false);
        sign_out::run();
        root_.gotoAndStop(1);
    } else if (name == "solitare_mc" && rt) {
        openSolitaire(Solitare_init(*rt), solitare_main);
    } else if (name == "solitare3_mc" && rt) {
        openSolitaire(Solitare3_init(*rt), solitare3_main);
    } else if (const char* game = MiniGameLauncher::gameOfButton(name)) {
        g.custom_dispatcher.addEventListener(DataEvent::DATA_RECEIVED, this, &MainView::onClose);
        mini_launcher = MiniGameLauncher::create(game);
    } else if (name == "FB_Invite") {
        share_->FB_Invite();
    } else if (name == "Leader_Board") {
        openLeaderBoard();
    } else if (name == "settings_mc" && rt) {
        fair::SeedsPanel::open(*rt);
    } else if (name == "practice_mc" && rt) {
        practice_choice::toggle(*rt);
        showPractice();
    }
}

void MainView::showPractice() {
    rt::Runtime* rt = root_.runtime();
    rt::Element* button = root_.findPath("hitter_mc.practice_mc");
    auto* label = button ? button->childAs<rt::TextField>("label") : nullptr;
    if (rt && label) label->text = rt->settings().get(kPractice) == "on" ? "Practice: on" : "Practice: off";
}

void MainView::openLeaderBoard() {
    scroll_Board->Init();
    if (rt::Element* bonus = root_.getChildByName("Daily_Bonus"))
        if (root_.runtime()) root_.runtime()->tweens().slide(*bonus, 0, 500, 0.5);
}

void MainView::openSolitaire(std::shared_ptr<SolitaireHolder> holder, std::shared_ptr<SolitaireHolder>& slot) {
    Globe::self().custom_dispatcher.addEventListener(DataEvent::DATA_RECEIVED, this, &MainView::onClose);
    if (slot) slot->removeFromParent();
    slot = std::move(holder);
    root_.addChild(slot);
    slot->start();
}

void MainView::onPage(rt::Event& e) {
    rt::Runtime* rt = root_.runtime();
    if (!rt || !e.currentTarget) return;
    bool next = e.currentTarget->name == "Next_mc";
    page_ = next ? 2 : 1;
    if (rt::Element* b = root_.getChildByName("Back_mc")) b->visible = next;
    if (rt::Element* n = root_.getChildByName("Next_mc")) n->visible = !next;
    for (std::size_t i = 0; i < std::size(kTiles); ++i) {
        const auto& t = kTiles[i];
        rt::Element* tile = root_.getChildByName(t.name);
        if (!tile) continue;
        bool first_page = i < 4;
        double seconds = next ? 0.5 : (first_page ? 3 : 0.5);
        rt::Ease ease = next ? (first_page ? rt::ease::linear : rt::ease::elasticOut)
                             : (first_page ? rt::ease::elasticOut : rt::ease::linear);
        rt->tweens().slide(*tile, next ? t.x2 : t.x1, next ? t.y2 : t.y1, seconds, ease);
    }
    if (rt::Element* hitter = root_.getChildByName("hitter_mc"))
        for (const char* tap : kGameTaps)
            if (rt::Element* a = hitter->getChildByName(tap)) a->visible = !next;
}

void MainView::onClose(DataEvent& e) {
    const rt::Value& m = e.customData.get("message");
    if (rt::message_is(m, "Close Solitare") && solitare_main) {
        solitare_main->removeFromParent();
        solitare_main.reset();
    } else if (rt::message_is(m, "Close Solitare 3") && solitare3_main) {
        solitare3_main->removeFromParent();
        solitare3_main.reset();
    } else if (mini_launcher && rt::message_is(m, mini_launcher->closeMessage())) {
        closeLauncherGame();  // first: the launcher lets go of the link's events
        // A game that joined the room server (blackjack) leaves it.
        if (auto link = std::move(Globe::self().Global_Link)) link->link_logout();
        Globe::self().current_Room.reset();
    }
}

void MainView::closeLauncherGame() {
    mini_launcher.reset();
    if (rt::Element* holder = root_.getChildByName("holder_mc"))
        while (holder->numChildren()) holder->removeChild(holder->children().back().get());
    Globe::self().table_obj = nullptr;
    showGold();
}

void MainView::showGold() {
    if (auto* t = text(root_, "gold_txt")) t->text = Globe::coinsText(Globe::self().Gold_Coin);
}

void MainView::onCoins(DataEvent& e) {
    if (!rt::message_is(e.customData.get("message"), "coin balance")) return;
    coin_count::show(text(root_, "coins_txt"), Globe::self().user_coins);
}
