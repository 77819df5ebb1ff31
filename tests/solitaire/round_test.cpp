// The round around the table when the game server cannot be reached: nothing is dealt and no
// coin leaves the balance; the Deal says it is reconnecting, and the bet can be placed again
// once it gives up.

#include "runtime/text_field.hpp"
#include "solitaire_fixture.hpp"

namespace {

TEST_F(SolitaireTest, WithNoServerTheDealWaitsWithTheNoticeAndDealsNothing) {
    Globe::self().user_coins = 1000;
    auto round = std::make_shared<GameScreen>(*runtime, SolitaireVariant::drawOne());
    root().getChildByName("holder_mc")->addChild(round);
    round->start();
    auto text = [&](const char* path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : std::string("<none>");
    };
    auto dealt = [&] {
        std::size_t cards = 0;
        for (const auto& name : GameScreen::listNames()) cards += round->getArr(name).size();
        return cards;
    };

    tap("plus_mc");
    tap("deal_mc");
    settle(1000);
    EXPECT_EQ(text("notice_txt"), "Reconnecting…");
    EXPECT_EQ(Globe::self().user_coins, 1000);
    EXPECT_EQ(dealt(), 0u);
    EXPECT_FALSE(round->DEAL);
    tap("plus_mc");  // the bet is fixed while the Deal waits
    EXPECT_EQ(text("bottomHud_mc.totalBet_txt"), "110");

    settle(70000);  // the Deal gives up: the bet can be placed again
    EXPECT_EQ(text("notice_txt"), "Can't reach the game server");
    EXPECT_EQ(Globe::self().user_coins, 1000);
    EXPECT_EQ(dealt(), 0u);
    tap("plus_mc");
    EXPECT_EQ(text("bottomHud_mc.totalBet_txt"), "120");
}

}  // namespace
