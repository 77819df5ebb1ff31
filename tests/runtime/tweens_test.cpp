#include <gtest/gtest.h>

#include <cmath>

#include "runtime/runtime.hpp"
#include "support/runtime_fixture.hpp"

namespace {

TEST(Eases, EveryEaseIsPinnedAtBothEnds) {
    const char* names[] = {"linear",   "quartIn",   "quartOut",   "quartInOut", "backIn",
                           "backOut",  "backInOut", "elasticIn",  "elasticOut", "elasticInOut",
                           "bounceIn", "bounceOut", "bounceInOut"};
    for (const char* n : names) {
        rt::Ease e = rt::ease::byName(n);
        ASSERT_NE(e, nullptr) << n;
        EXPECT_EQ(e(0), 0.0) << n;
        EXPECT_EQ(e(1), 1.0) << n;
    }
    EXPECT_EQ(rt::ease::byName("nope"), nullptr);
}

TEST(Eases, KnownPointsOfTheStandardCurves) {
    struct Case {
        rt::Ease e;
        double t, want;
    } cases[] = {
        {rt::ease::linear, 0.25, 0.25},
        {rt::ease::quartIn, 0.5, 0.0625},
        {rt::ease::quartOut, 0.5, 0.9375},
        {rt::ease::quartInOut, 0.25, 0.03125},
        {rt::ease::bounceOut, 0.5, 0.765625},
        {rt::ease::bounceIn, 0.5, 0.234375},
        {rt::ease::backIn, 0.5, -0.0876975},
        {rt::ease::backOut, 0.5, 1.0876975},
        // elastic out overshoots early: 2^-1 * sin((0.1 - 0.075) * 2pi / 0.3) + 1
        {rt::ease::elasticOut, 0.1, 0.5 * std::sin(0.025 * 2 * M_PI / 0.3) + 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.e(c.t), c.want, 1e-6);
}

class TweenTest : public RuntimeFixture {
protected:
    TweenTest() {
        box = rt::make<rt::Element>("box");
        runtime.stage().addChild(box);
    }
    std::shared_ptr<rt::Element> box;
};

TEST_F(TweenTest, ElasticSlideEndsExactlyOnItsTargetAndCompletesOnce) {
    box->y = -750;
    int done = 0;
    runtime.tweens().slide(*box, 0, -100, 2, rt::ease::elasticOut, [&] { ++done; });
    runtime.advance(1000);
    EXPECT_NE(box->y, -100);
    runtime.advance(1001);
    EXPECT_EQ(box->y, -100);
    EXPECT_EQ(box->x, 0);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(runtime.tweens().isTweening(box.get()));
}

TEST_F(TweenTest, DelayHoldsTheStartAndValuesAreTakenWhenItBegins) {
    rt::TweenTo to;
    to.alpha = 0;
    rt::TweenOptions o;
    o.seconds = 1;
    o.delay = 0.5;
    runtime.tweens().to(box, to, o);
    box->alpha = 0.8;  // changed before the tween begins: that is where it starts
    runtime.advance(500);
    EXPECT_DOUBLE_EQ(box->alpha, 0.8);
    runtime.advance(500);
    EXPECT_NEAR(box->alpha, 0.4, 0.02);
    runtime.advance(600);
    EXPECT_EQ(box->alpha, 0);
}

TEST_F(TweenTest, BackAndForthLegsEndWhereTheyBegan) {
    box->rotation = 0;
    rt::TweenTo to;
    to.rotation = 90;
    rt::TweenOptions o;
    o.seconds = 1;
    o.repeat = 1;
    o.yoyo = true;
    runtime.tweens().to(box, to, o);
    runtime.advance(1000);
    EXPECT_NEAR(box->rotation, 90, 3.1);
    runtime.advance(500);
    EXPECT_NEAR(box->rotation, 45, 3.1);
    runtime.advance(600);
    EXPECT_EQ(box->rotation, 0);
}

TEST_F(TweenTest, ALaterTweenTakesOverTheSamePropertiesOnly) {
    rt::TweenTo first;
    first.x = 100;
    first.alpha = 0;
    rt::TweenOptions o;
    o.seconds = 2;
    runtime.tweens().to(box, first, o);
    runtime.advance(500);
    runtime.tweens().slide(*box, -50, 0, 1);  // takes x and y; alpha stays with the first
    runtime.advance(3000);
    EXPECT_EQ(box->x, -50);
    EXPECT_EQ(box->alpha, 0);
}

TEST_F(TweenTest, KillStopsInPlaceAndFinishJumpsToTheEnd) {
    int done = 0;
    runtime.tweens().slide(*box, 100, 0, 1, rt::ease::linear, [&] { ++done; });
    runtime.advance(500);
    runtime.tweens().killTweensOf(box.get());
    double at = box->x;
    runtime.advance(1000);
    EXPECT_EQ(box->x, at);
    EXPECT_EQ(done, 0);

    runtime.tweens().slide(*box, 300, 0, 1, rt::ease::linear, [&] { ++done; });
    runtime.tweens().finishTweensOf(box.get());
    EXPECT_EQ(box->x, 300);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ASlideYieldsToWhoeverPlacesTheElementWhileItRuns) {
    // A panel answered while it slides in is put out of view: it stays there.
    box->y = -600;
    int done = 0;
    runtime.tweens().slide(*box, 0, -100, 2, rt::ease::elasticOut, [&] { ++done; });
    runtime.advance(500);
    box->y = -400;
    runtime.advance(3000);
    EXPECT_EQ(box->y, -400);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(runtime.tweens().isTweening(box.get()));
    // A tween of other properties leaves the position to whoever sets it.
    rt::TweenTo fade;
    fade.alpha = 0;
    rt::TweenOptions o;
    o.seconds = 1;
    runtime.tweens().to(box, fade, o);
    runtime.advance(300);
    box->x = 50;
    runtime.advance(1000);
    EXPECT_EQ(box->alpha, 0);
    EXPECT_EQ(box->x, 50);
}

TEST_F(TweenTest, AWholeUnitTweenStepsOnWholeUnitsAndEndsOnItsTargetRounded) {
    box->x = 0.25;
    box->y = 10;
    int done = 0;
    runtime.tweens().to(box, {.x = 97.5, .y = -33.3},
                        {.seconds = 1, .ease = rt::ease::bounceOut, .onComplete = [&] { ++done; }, .wholeUnits = true});
    bool moved = false;
    for (int i = 0; i < 29; ++i) {
        runtime.advanceFrames(1);
        EXPECT_EQ(box->x, std::round(box->x)) << "frame " << i;
        EXPECT_EQ(box->y, std::round(box->y)) << "frame " << i;
        moved = moved || box->x != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(runtime.tweens().isTweening(box.get()));  // rounding is not taken for a stop elsewhere
    runtime.advance(1000);
    EXPECT_EQ(box->x, 98);
    EXPECT_EQ(box->y, -33);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CompletionMayStartTheNextTween) {
    runtime.tweens().slide(*box, 10, 0, 0.5, rt::ease::linear, [&] { runtime.tweens().slide(*box, 10, 20, 0.5); });
    runtime.advance(1100);
    EXPECT_EQ(box->x, 10);
    EXPECT_EQ(box->y, 20);
}

TEST_F(TweenTest, TintMovesTowardsItsColour) {
    rt::TweenTo to;
    to.tint = rt::Tint{rt::Color{255, 0, 0, 255}, 1.0};
    rt::TweenOptions o;
    o.seconds = 1;
    runtime.tweens().to(box, to, o);
    runtime.advance(500);
    EXPECT_NEAR(box->tint.amount, 0.5, 0.05);
    runtime.advance(600);
    EXPECT_EQ(box->tint.amount, 1.0);
    EXPECT_EQ(box->tint.color.r, 255);
}

}  // namespace
