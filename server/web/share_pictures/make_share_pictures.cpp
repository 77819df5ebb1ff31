// Draws the share pictures the app's posts link to (our own art), as PNGs into a folder:
//     orvanta-share-pictures DIR
// The build runs it into the asset folder's FB_SHARE/.

#include <iostream>

#include "runtime/headless/headless_backend.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace {

struct Picture {
    const char* file;
    const char* title;
    const char* line;
    rt::Color accent;
};

const Picture kPictures[] = {
    {"Levelup.png", "LEVEL UP!", "A new level reached", {244, 210, 122, 255}},
    {"Solitire1CardWinner.png", "SOLITAIRE WINNER", "Turn one: the deal completed", {120, 200, 150, 255}},
    {"Solitire3CardWinner.png", "SOLITAIRE WINNER", "Turn three: the deal completed", {120, 190, 230, 255}},
    {"Solitire1BonusGame.png", "BONUS GAME WON", "Solitaire turn one: the star card paid", {250, 170, 90, 255}},
    {"Solitire3BonusGame.png", "BONUS GAME WON", "Solitaire turn three: the star card paid", {240, 140, 170, 255}},
    {"AndarBaharWinner.png", "ANDAR BAHAR WINNER", "The right side called", {230, 110, 100, 255}},
    {"AndarBahar_HattrickWinner.png", "HAT-TRICK!", "Three Andar Bahar wins in a row", {250, 200, 80, 255}},
    {"FBBlackJackWinnericon.png", "BLACKJACK WINNER", "Beat the dealer", {110, 170, 250, 255}},
};

std::shared_ptr<rt::TextField> label(const std::string& text, double y, double h, double size, rt::Color c) {
    auto t = rt::make<rt::TextField>("", 600, h);
    t->y = y;
    t->text = text;
    t->style.size = size;
    t->style.bold = true;
    t->style.color = c;
    t->style.align = rt::TextAlign::Center;
    return t;
}

void draw(rt::Runtime& rt, const Picture& p) {
    while (rt.stage().numChildren()) rt.stage().removeChild(rt.stage().children().back().get());
    auto felt = rt::make<rt::Shape>();
    felt->rect({0, 0, 600, 315}, {13, 59, 42, 255});
    felt->rect({14, 14, 572, 287}, p.accent, 18);
    felt->rect({20, 20, 560, 275}, {18, 78, 56, 255}, 14);
    // Two fanned cards: the app's own card shapes, plain.
    felt->rect({70, 150, 80, 112}, {250, 250, 245, 255}, 8);
    felt->rect({450, 150, 80, 112}, {28, 64, 140, 255}, 8);
    felt->rect({457, 157, 66, 98}, {235, 235, 240, 255}, 6);
    felt->rect({462, 162, 56, 88}, {28, 64, 140, 255}, 5);
    rt.stage().addChild(felt);
    rt.stage().addChild(label(p.title, 40, 52, 36, p.accent));
    rt.stage().addChild(label(p.line, 96, 28, 18, {235, 240, 235, 255}));
    rt.stage().addChild(label("ORVANTA", 190, 34, 28, {255, 255, 255, 255}));
    rt.stage().addChild(label("A", 176, 60, 40, {200, 40, 40, 255}))->x = -190;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvanta-share-pictures DIR\n";
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    rt::RuntimeConfig config;
    config.width = 600;
    config.height = 315;
    config.dataDir = std::filesystem::temp_directory_path();
    rt::Runtime rt(config);
    rt::HeadlessBackend backend(rt);
    for (const auto& p : kPictures) {
        draw(rt, p);
        if (auto err = backend.screenshot(dir / p.file)) {
            std::cerr << p.file << ": " << *err << "\n";
            return 1;
        }
    }
    return 0;
}
