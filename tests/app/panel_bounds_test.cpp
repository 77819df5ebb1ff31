// Every panel, alert and popup of every screen, at the place it shows in: its plate lies
// inside the 800 × 480 stage, and every text it shows (the art's own, and the longest the code
// writes into it) lies inside its plate, with the fonts the game draws with.

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <map>
#include <set>

#include "runtime/art_library.hpp"
#include "runtime/sdl/sdl_painter.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace {

const rt::Rect kStage{0, 0, 800, 480};

/// Where a sliding panel stops in view, by its art path ("class" or "class/element").
const std::map<std::string, rt::Point> kInView = {
    {"coin_alert", {0, -100}},        {"exit_confirm", {0, -100}},
    {"level_up_panel", {0, 0}},       {"room_list_panel", {250, 200}},
    {"message_alert", {0, 0}},        {"game-1/Bet_Popup", {0, -100}},
    {"game-1/gameclose_mc", {0, -300}}, {"table1/insurance_mc", {0, -100}},
    {"table1/gameclose_mc", {0, -300}}, {"gameScreenCls/Coin_alert", {0, 0}},
    {"gameScreenCls/gameclose_mc", {0, -300}}, {"reg_screen/alert", {0, 0}},
    {"root/Level_Up", {0, 0}},        {"root/selectionList_mc", {250, 200}},
    {"root/confirm_mc", {0, -100}},   {"root/Coin_alert", {0, -100}},
};

/// The longest texts the code writes into a panel's fields.
const std::map<std::string, std::string> kWritten = {
    {"coin_alert/msg_txt", "Coins not enough to bet Purchaes coin to Bet"},
    {"root/Coin_alert/msg_txt", "Coins not enough to bet Purchaes coin to Bet"},
    {"reg_screen/alert/msg_txt", "User name: 1 to 32 letters, no invisible or control characters"},
    {"root/status_result/msg", "You Dont Have Enough Coins To Bet"},
    {"gameScreenCls/Coin_alert/msg_txt", "Coins not enough to bet Purchaes coin to Bet"},
    {"status_panel/msg", "You Dont Have Enough Coins To Bet"},
    {"message_alert/msg_txt", "User name: 1 to 32 letters, no invisible or control characters"},
    {"game-1/gover_mc/notice_txt", "Can't reach the game server"},
    {"game-1/gover_mc/status", "BAHAR WINS"},
    {"gameScreenCls/Coin_Details_mc/status_txt", "Can't reach the game server"},
    {"table1/win_mc/win_txt", "Player Won A · Dealer Won B"},
};

struct Fonts {
    Fonts() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        painter = std::make_unique<rt::SdlPainter>(renderer, 1.0, 1.0);
    }
    ~Fonts() {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<rt::SdlPainter> painter;
};

/// The panel's plate: its first shape (the box every panel of the art opens with).
const rt::Element* plate_of(const rt::Element& panel) {
    for (const auto& c : panel.children())
        if (dynamic_cast<const rt::Shape*>(c.get())) return c.get();
    return nullptr;
}

void texts_of(const rt::Element& e, std::vector<const rt::TextField*>& out) {
    if (!e.visible && e.parent()) return;  // a hidden part shows only when the code says so
    if (auto* t = dynamic_cast<const rt::TextField*>(&e)) out.push_back(t);
    for (const auto& c : e.children()) texts_of(*c, out);
}

bool inside(const rt::Rect& in, const rt::Rect& out) {
    const double slack = 0.5;  // antialiased edges
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}

std::string rect_text(const rt::Rect& r) {
    return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h)) + ")";
}

/// Checks one panel shown at its place in view; `key` names it in the tables above.
void check_panel(rt::Element& panel, const std::string& key, Fonts& fonts) {
    panel.visible = true;
    if (auto at = kInView.find(key); at != kInView.end()) {
        panel.x = at->second.x;
        panel.y = at->second.y;
    }
    const rt::Element* plate = plate_of(panel);
    ASSERT_NE(plate, nullptr) << key << " has no plate";
    rt::Rect box = plate->getBounds();
    EXPECT_TRUE(inside(box, kStage)) << key << ": its plate " << rect_text(box) << " leaves the stage";
    std::vector<const rt::TextField*> texts;
    texts_of(panel, texts);
    for (const rt::TextField* t : texts) {
        std::string text = t->text;
        if (auto w = kWritten.find(key + "/" + t->name); w != kWritten.end()) text = w->second;
        if (text.empty()) continue;
        rt::Rect area = fonts.painter->textArea(text, t->style, {0, 0, t->width, t->height}, t->globalMatrix());
        EXPECT_TRUE(inside(area, box)) << key << ": \"" << text << "\" covers " << rect_text(area)
                                       << ", outside its plate " << rect_text(box);
    }
}

TEST(PanelBounds, EveryPanelLiesInsideTheStageAndEveryTextInsideItsPanel) {
    rt::ArtLibrary art;
    for (const char* file : {"app.json", "solitaire.json", "packages/manpattan/game-1.json",
                             "packages/blackjack/table1.json"})
        ASSERT_EQ(art.loadFile(std::filesystem::path(ORVANTA_ART_DIR) / file), std::nullopt) << file;
    Fonts fonts;
    rt::Stage stage(nullptr, 800, 480);
    std::set<std::string> checked;
    for (const std::string& cls : art.classNames()) {
        rt::Element::Ptr built = art.build(cls);
        if (!built) continue;
        stage.addChild(built);
        if (built->modal == rt::Modal::Dims || cls == "status_panel") {
            if (plate_of(*built)) {
                check_panel(*built, cls, fonts);
                checked.insert(cls);
            }
        } else {
            // A screen: the panels among its parts.
            std::vector<rt::Element*> panels;
            std::function<void(rt::Element&)> find = [&](rt::Element& e) {
                for (const auto& c : e.children()) {
                    if (c->modal != rt::Modal::None && plate_of(*c)) panels.push_back(c.get());
                    find(*c);
                }
            };
            find(*built);
            for (rt::Element* p : panels) {
                check_panel(*p, cls + "/" + p->name, fonts);
                checked.insert(cls + "/" + p->name);
            }
        }
        stage.removeChild(built.get());
    }
    // The walk reaches the panels of every screen: the lobby's, each table's.
    for (const char* p : {"coin_alert", "exit_confirm", "message_alert", "daily_bonus_panel", "game-1/gover_mc",
                          "game-1/Bet_Popup", "table1/insurance_mc", "gameScreenCls/Coin_Details_mc"})
        EXPECT_EQ(checked.count(p), 1u) << p << " was not walked";
}

}  // namespace
