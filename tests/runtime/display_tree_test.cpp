/*
 * Checks the display tree as a player meets it: which element a tap reaches, what is drawn above
 * what, where transformed elements lie, and how clips and drags move. The fixture puts a root clip
 * on the stage, and each test hangs plain boxes and containers under it. Hit tests walk that tree
 * from the top down, so stacking order, visibility, input flags, modal elements and masks all show
 * in the one element returned. Frame tests move time on by hand through runtime.advance(), and
 * drag tests feed the pointer through runtime.input().
 */
#include <gtest/gtest.h>

#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"
#include "runtime/shape.hpp"
#include "support/runtime_fixture.hpp"

namespace {

// A filled rectangle, in its own coordinates, gives an element an area that taps can hit; a bare
// Element has none.
std::shared_ptr<rt::Shape> box(const std::string& name, rt::Rect r) {
    auto s = rt::make<rt::Shape>(name);
    s->rect(r, rt::Color{255, 255, 255, 255});
    return s;
}

class DisplayTreeTest : public RuntimeFixture {
protected:
    // The root must be on the stage, since taps and stage hit tests start there.
    DisplayTreeTest() {
        root = rt::make<rt::Clip>("root", 3);
        runtime.stage().addChild(root);
    }
    // Notes which element an event was aimed at and, after the @, which one was handling it, so
    // that bubbling can be seen.
    struct Taps {
        std::vector<std::string> seen;
        void on(rt::Event& e) { seen.push_back(e.type + ":" + e.target->name + "@" + e.currentTarget->name); }
    };
    std::shared_ptr<rt::Clip> root;
};

// The ok_btn two levels down wins over the one three levels down. In a dotted path each part is
// searched for at any depth below the one before, so "panel.ok_btn" finds the button inside
// "inner".
TEST_F(DisplayTreeTest, PathLookupIsBreadthFirstAndTopmostFirst) {
    auto a = rt::make<rt::Element>("panel");
    auto deep = rt::make<rt::Element>("inner");
    deep->addChild(rt::make<rt::Element>("ok_btn"));  // depth 3
    a->addChild(deep);
    auto b = rt::make<rt::Element>("alert");
    auto shallow = rt::make<rt::Element>("ok_btn");  // depth 2
    b->addChild(shallow);
    root->addChild(a);
    root->addChild(b);
    EXPECT_EQ(root->findPath("ok_btn"), shallow.get());
    EXPECT_EQ(root->findPath("panel.ok_btn"), a->children()[0]->children()[0].get());
    EXPECT_EQ(root->findPath("panel.nothing"), nullptr);

    auto top = rt::make<rt::Element>("alert");
    top->addChild(rt::make<rt::Element>("ok_btn"));
    root->addChild(top);  // added on top: now found first
    EXPECT_EQ(root->findPath("alert"), top.get());
    EXPECT_EQ(root->findPath("alert.ok_btn"), top->children()[0].get());
}

TEST_F(DisplayTreeTest, StackingOrderAddRemoveAndBringToFront) {
    auto a = box("a", {0, 0, 10, 10}), b = box("b", {0, 0, 10, 10});
    root->addChild(a);
    root->addChild(b);
    EXPECT_EQ(root->hitTarget({5, 5}), b.get());
    root->bringToFront(a.get());
    EXPECT_EQ(root->hitTarget({5, 5}), a.get());
    // Removing hands the element back to the caller; a second try finds no such child and gives
    // null.
    EXPECT_EQ(root->removeChild(a.get()), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(root->hitTarget({5, 5}), b.get());
    EXPECT_EQ(root->removeChild(a.get()), nullptr);
}

// Layers come before positions. The index 99 is cut down to the top of layer 0, below overlay, and
// asking for index 3 moves game just above popup, to index 1. That gives popup, game, overlay,
// question.
TEST_F(DisplayTreeTest, AHigherStackLayerStaysAboveWhateverIsAddedOrBroughtForwardLater) {
    auto overlay = box("overlay", {0, 0, 10, 10}), question = box("question", {0, 0, 10, 10});
    auto game = box("game", {0, 0, 10, 10}), popup = box("popup", {0, 0, 10, 10});
    root->addChild(overlay);
    root->addChild(question);
    question->setStackLayer(2);
    overlay->setStackLayer(1);
    root->addChild(game);
    root->addChildAt(popup, 99);
    root->bringToFront(popup.get());
    root->setChildIndex(game.get(), 3);
    std::vector<std::string> order;
    for (const auto& c : root->children()) order.push_back(c->name);
    EXPECT_EQ(order, (std::vector<std::string>{"popup", "game", "overlay", "question"}));
    EXPECT_EQ(root->hitTarget({5, 5}), question.get());
    question->visible = false;
    EXPECT_EQ(root->hitTarget({5, 5}), overlay.get());
    // Within a layer the usual order holds.
    root->bringToFront(popup.get());
    EXPECT_EQ(root->childIndex(popup.get()), 1u);
}

TEST_F(DisplayTreeTest, TapsFallThroughElementsThatTakeNoInput) {
    auto under = box("under", {0, 0, 100, 100});
    auto over = box("over", {0, 0, 100, 100});
    root->addChild(under);
    root->addChild(over);
    over->mouseEnabled = false;
    EXPECT_EQ(runtime.stage().hitTarget({50, 50}), under.get());
    over->mouseEnabled = true;
    over->visible = false;
    EXPECT_EQ(runtime.stage().hitTarget({50, 50}), under.get());
}

// With mouseChildren off, a hit on the plate is reported as the button. The plate still supplies
// the area, as the button draws nothing itself.
TEST_F(DisplayTreeTest, ChildrenOfAContainerWithoutChildInputTapAsTheContainer) {
    auto button = rt::make<rt::Element>("yes_mc");
    button->addChild(box("plate", {0, 0, 80, 30}));
    button->mouseChildren = false;
    root->addChild(button);
    EXPECT_EQ(runtime.stage().hitTarget({10, 10}), button.get());
    button->mouseEnabled = false;  // and no input of its own: falls through entirely
    EXPECT_EQ(runtime.stage().hitTarget({10, 10}), nullptr);
}

// A lobby button beneath a game table that takes no tap itself (its felt lets taps through),
// and a panel over the table: each modal element ends the search where nothing above took it.
TEST_F(DisplayTreeTest, NothingBeneathAShownModalElementTakesATap) {
    auto lobby_button = box("back_mc", {700, 0, 100, 40});
    auto table = rt::make<rt::Element>("table");
    auto felt = box("felt", {0, 0, 800, 480});
    felt->mouseEnabled = false;
    auto deal = box("deal_mc", {300, 400, 200, 60});
    table->addChild(felt);
    table->addChild(deal);
    auto panel = rt::make<rt::Element>("panel");
    auto ok = box("ok_btn", {350, 200, 100, 40});
    panel->addChild(box("plate", {250, 150, 300, 150}));
    panel->addChild(ok);
    table->addChild(panel);
    auto notice = box("notice", {0, 440, 100, 40});  // drawn above the table, outside it
    root->addChild(lobby_button);
    root->addChild(table);
    root->addChild(notice);
    rt::Stage& stage = runtime.stage();
    struct Case {
        const char* what;
        rt::Modal table, panel;
        bool panelShown;
        double panelY;
        rt::Point at;
        rt::Element* want;
    } cases[] = {
        {"no modal: a tap on the felt reaches the lobby", rt::Modal::None, rt::Modal::None, false, 0, {750, 20}, lobby_button.get()},
        {"a covering table swallows it", rt::Modal::Covers, rt::Modal::None, false, 0, {750, 20}, nullptr},
        {"its own buttons still take taps", rt::Modal::Covers, rt::Modal::None, false, 0, {400, 430}, deal.get()},
        {"what lies above it too", rt::Modal::Covers, rt::Modal::None, false, 0, {50, 460}, notice.get()},
        {"a panel takes its own taps", rt::Modal::Covers, rt::Modal::Dims, true, 0, {400, 220}, ok.get()},
        {"and swallows those on the table", rt::Modal::None, rt::Modal::Dims, true, 0, {400, 430}, nullptr},
        {"and those on the lobby", rt::Modal::None, rt::Modal::Dims, true, 0, {750, 20}, nullptr},
        {"a hidden panel holds nothing", rt::Modal::None, rt::Modal::Dims, false, 0, {400, 430}, deal.get()},
        {"nor one slid out of view", rt::Modal::None, rt::Modal::Dims, true, -700, {400, 430}, deal.get()},
    };
    for (const auto& c : cases) {
        // The rows share one tree, so each sets all four properties and inherits nothing from the
        // row before.
        table->modal = c.table;
        panel->modal = c.panel;
        panel->visible = c.panelShown;
        panel->y = c.panelY;
        EXPECT_EQ(stage.hitTarget(c.at), c.want) << c.what;
        // A real tap must choose the same element as the bare hit test.
        EXPECT_EQ(runtime.input().tap(c.at).get(), c.want) << c.what;
    }
}

TEST_F(DisplayTreeTest, ClickBubblesFromTheTappedElementAndReleaseOutsideGoesToThePressed) {
    auto holder = rt::make<rt::Element>("hitter_mc");
    auto b1 = box("btn1", {0, 0, 50, 50}), b2 = box("btn2", {100, 0, 50, 50});
    holder->addChild(b1);
    holder->addChild(b2);
    root->addChild(holder);
    Taps t;
    holder->addEventListener(rt::pointer::CLICK, &t, &Taps::on);
    b1->addEventListener(rt::pointer::RELEASE_OUTSIDE, &t, &Taps::on);
    runtime.input().tap({10, 10});
    runtime.input().pointerDown({10, 10});
    // The release lands on btn2 after a press on btn1. That is no click for either, so the holder
    // hears nothing more and btn1 alone is told.
    runtime.input().pointerUp({120, 10});
    EXPECT_EQ(t.seen, (std::vector<std::string>{"click:btn1@hitter_mc", "releaseOutside:btn1@btn1"}));
}

TEST_F(DisplayTreeTest, BoundsFollowTransformsAndOverlapTests) {
    auto holder = rt::make<rt::Element>("h");
    holder->x = 100;
    holder->scaleX = 2;
    auto a = box("a", {0, 0, 10, 10});
    a->x = 5;
    holder->addChild(a);
    root->addChild(holder);
    // Bounds are in stage coordinates: 100 + 2 * 5 = 110, and the width of 10 doubles to 20 while
    // the height keeps its scale of 1. The box b at 125 to 135 overlaps 110 to 130; moved by 10 it
    // starts at 135 and does not.
    rt::Rect r = a->getBounds();
    EXPECT_DOUBLE_EQ(r.x, 110);
    EXPECT_DOUBLE_EQ(r.w, 20);
    EXPECT_DOUBLE_EQ(r.h, 10);
    auto b = box("b", {125, 5, 10, 10});
    root->addChild(b);
    EXPECT_TRUE(a->hitTestObject(*b));
    b->x = 10;
    EXPECT_FALSE(a->hitTestObject(*b));
}

// Turning about the bar's own origin at (200, 200) makes it cover x 195 to 205 and y 200 to 300.
// The second point would hit the unturned bar.
TEST_F(DisplayTreeTest, RotatedElementsHitWhereTheyAreDrawn) {
    auto bar = box("bar", {0, -5, 100, 10});
    bar->x = 200;
    bar->y = 200;
    bar->rotation = 90;  // now points down
    root->addChild(bar);
    EXPECT_EQ(runtime.stage().hitTarget({200, 250}), bar.get());
    EXPECT_EQ(runtime.stage().hitTarget({250, 200}), nullptr);
}

TEST_F(DisplayTreeTest, FrameStepsRunOnEveryEntryAndTimelineChildrenFollowThePlayhead) {
    auto clip = rt::make<rt::Clip>("c", 3);
    root->addChild(clip);
    clip->placeOnFrames(rt::make<rt::Element>("only2"), 2, 2);
    // A last frame of 0 means no end, so this child is still there on frame 3.
    clip->placeOnFrames(rt::make<rt::Element>("always"), 1, 0);
    std::vector<int> entered;
    for (int f = 1; f <= 3; ++f) clip->addFrameScript(f, [&entered, f] { entered.push_back(f); });
    clip->gotoAndStop(2);
    EXPECT_NE(clip->getChildByName("only2"), nullptr);
    // Stacking follows the order of placing, so only2 comes in beneath "always" and not on top.
    EXPECT_EQ(clip->childIndex(clip->getChildByName("only2")), 0u);
    clip->gotoAndStop(2);  // already there: no new entry
    clip->gotoAndStop(3);
    EXPECT_EQ(clip->getChildByName("only2"), nullptr);
    EXPECT_NE(clip->getChildByName("always"), nullptr);
    clip->gotoAndStop(2);
    EXPECT_EQ(entered, (std::vector<int>{2, 3, 2}));
}

TEST_F(DisplayTreeTest, PlayingClipMovesOneFrameEachTickAndLoops) {
    auto clip = rt::make<rt::Clip>("c", 3);
    root->addChild(clip);
    clip->play();
    // The extra millisecond carries the clock past the second tick instead of stopping right on
    // it: frame 1 goes to 2, then 3.
    runtime.advance(runtime.frameMs() * 2 + 1);
    EXPECT_EQ(clip->currentFrame(), 3);
    runtime.advance(runtime.frameMs());
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->stop();
    runtime.advance(1000);
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(DisplayTreeTest, DragStaysInsideItsBounds) {
    auto knob = box("knob", {0, 0, 10, 10});
    root->addChild(knob);
    // The bounds limit the element's position, not its edges: x may run from 0 to 200, and a
    // height of 0 pins y at 100.
    runtime.input().startDrag(*knob, {0, 100, 200, 0});
    runtime.input().pointerMove({500, 300});
    EXPECT_EQ(knob->x, 200);
    EXPECT_EQ(knob->y, 100);
    runtime.input().stopDrag();
    runtime.input().pointerMove({50, 50});
    EXPECT_EQ(knob->x, 200);
}

TEST_F(DisplayTreeTest, ADraggedPanelIsHeldWhereTheFingerTookIt) {
    auto panel = box("panel", {0, 0, 200, 100});
    panel->x = 100;
    panel->y = 50;
    root->addChild(panel);
    runtime.input().pointerDown({150, 80});
    // The drag keeps the grip from the press: 50 across and 30 down inside the panel. A release at
    // (160, 90) therefore puts the panel at (110, 60), and the release moves it without any
    // pointerMove() in between.
    runtime.input().startDrag(*panel, {-1000, -1000, 2000, 2000});
    runtime.input().pointerUp({160, 90});  // a tap that wobbled: the panel moves by the wobble only
    EXPECT_EQ(panel->x, 110);
    EXPECT_EQ(panel->y, 60);
}

TEST_F(DisplayTreeTest, MaskLimitsWhereTapsLand) {
    auto holder = rt::make<rt::Element>("list");
    auto content = box("content", {0, 0, 100, 300});
    auto mask = box("mask", {0, 0, 100, 100});
    holder->addChild(content);
    holder->addChild(mask);
    // The mask is the topmost child here but takes no taps itself; it only cuts its holder's area
    // to y 0 to 100. The holder keeps a plain pointer, so the mask has to stay alive elsewhere, as
    // it does among the children.
    holder->mask = mask.get();
    root->addChild(holder);
    EXPECT_EQ(runtime.stage().hitTarget({50, 50}), content.get());
    EXPECT_EQ(runtime.stage().hitTarget({50, 200}), nullptr);
}

}  // namespace
