// The round around the table when the game server cannot be reached: the deal, the clock and
// the end still come, and the player is never left without a way on.

#include "runtime/text_field.hpp"
#include "solitaire_fixture.hpp"

namespace {

struct GameOvers {
    int count = 0;
    void on(rt::Event&) { ++count; }
};

TEST_F(SolitaireTest, WithNoServerTheRoundIsDealtTimesOutAndGoesOn) {
    Globe::self().user_coins = 1000;
    auto round = std::make_shared<GameScreen>(*runtime, SolitaireVariant::drawOne());
    root().getChildByName("holder_mc")->addChild(round);
    round->start();
    GameOvers overs;
    round->addEventListener(GameScreen::GAME_OVER, &overs, &GameOvers::on);

    tap("plus_mc");
    tap("deal_mc");  // the start request fails at once: the app deals from its own draws
    EXPECT_EQ(Globe::self().user_coins, 890);
    settle(1000);
    std::size_t cards = 0;
    for (const auto& name : GameScreen::listNames()) cards += round->getArr(name).size();
    EXPECT_EQ(cards, 52u);
    EXPECT_EQ(find("timer_txt") ? static_cast<rt::TextField*>(find("timer_txt"))->text : "", "09:59");
    EXPECT_EQ(Globe::self().Game_Time, 10);

    settle(599000);
    EXPECT_TRUE(find("gameover_mc")->visible);
    EXPECT_EQ(static_cast<rt::TextField*>(find("gameover_mc.coins_txt"))->text, "110");
    EXPECT_TRUE(root().mouseChildren);  // no result and no level answer: input is back anyway
    tap("gameover_mc.ok_btn");
    EXPECT_EQ(overs.count, 1);
}

}  // namespace
