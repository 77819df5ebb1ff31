/*
 * Checks what the app reports to the web host when a card reaches a foundation, and when that
 * report ends. Each fixture test starts a real host, registers a player and opens a round through
 * the app's own gateway, letting a frame pass after each call for its answer. It then makes a
 * move, lets three more frames pass and reads the stored rows straight from the host's database.
 * The last test needs neither app nor host and checks only the text that describes a foundation.
 */
#include "MiniGame/Solitare/strData.hpp"
#include "common/MD5.hpp"
#include "solitaire_fixture.hpp"
#include "support/web_fixture.hpp"

namespace {

// The foundation report against a real web host: a signed-in player with a started round.
class ReportTest : public SolitaireTest {
protected:
    // The base steps are called one by one because the host must be running, and its address set,
    // before the app starts.
    void SetUp() override {
        AppFixture::SetUp();
        server = start_web_host(dir.path());
        runtime->settings().set("web_host", server->baseUrl());
        start();
        runtime->advanceFrames(1);
        Amfcall& gw = Globe::self().amf_instance;
        gw.functioncall("palvena/palvena_registration/user_registration",
                        rt::Record{{"userName", "ann"}, {"pass", MD5::encrypt(std::string("pw"))}, {"type", "email"}});
        runtime->advanceFrames(1);
        gw.functioncall("palvena/palvena_game_play/gamePlay", rt::Record{{"name", "ann"},
                                                                         {"game_type", "single"},
                                                                         {"bet_money", 100},
                                                                         {"status", "started"},
                                                                         {"game_id", "solitaire_1_card"}});
        runtime->advanceFrames(1);
        Globe::self().userName = "ann";
        // The round's id comes from the answer to the call above, so the frame before this has to
        // pass first.
        Globe::self().mini_game_id = rt::to_text(Globe::self().amf_obj.get("roundId"));
        Globe::self().Game_Time = 9;
        // Reporters of earlier tests in this process wait on runtimes that are gone.
        waitingBefore = strData::waiting();
    }
    // The app goes down first, while the host it talks to is still up.
    void TearDown() override {
        SolitaireTest::TearDown();
        server.reset();
    }
    // One string per report in order of id, with the columns joined by a bar: foundations, face-up
    // cards, moves, time left.
    std::vector<std::string> piles() {
        return sql_rows(dir.path() / "server" / "orvanta.db",
                        "SELECT foundations, open_card, moves, time_left FROM piles ORDER BY id");
    }
    /// The two of hearts on a face-down nine, the ace of hearts home, four moves made.
    void openTwoOfHeartsOverNineAfterFourMoves() {
        openAt({{"piles1Arr", {down("9C"), up("2H")}},
                {"complete1Arr", {up("AH")}},
                {"piles2Arr", {up("KS")}},
                {"piles3Arr", {down("4D"), up("QH")}}});
        // The count is kept in two places, and both must say four for the reports to show 4 and
        // then 5.
        screen->noOfMoves = 4;
        Globe::self().Move_Count = 4;
    }
    std::unique_ptr<web::WebServer> server;
    // Reports already waiting when a test begins; a finished report must bring the number back to
    // this, not to zero.
    std::size_t waitingBefore = 0;
};

TEST_F(ReportTest, AFoundationCardIsReportedAndResentOnceAfterTheFirstConfirmation) {
    openTwoOfHeartsOverNineAfterFourMoves();
    tapTop("piles1Arr");
    ASSERT_EQ(list("complete1Arr").size(), 2u);
    runtime->advanceFrames(3);  // answer, resend, its answer
    auto rows = piles();
    ASSERT_EQ(rows.size(), 2u);
    // Sent before the bookkeeping: the move count is the one before this move, and the card
    // the move exposes still counts as face-down. The resend reads the count again.
    EXPECT_EQ(rows[0], "2HEART,0,0,0|2|4|9");
    EXPECT_EQ(rows[1], "2HEART,0,0,0|2|5|9");
    EXPECT_EQ(strData::waiting(), waitingBefore);
}

TEST_F(ReportTest, ACardDraggedHomeIsReportedAsATappedOneIs) {
    runtime->settings().set("solitaire_drag", "on");
    openTwoOfHeartsOverNineAfterFourMoves();
    dragOnto(*list("piles1Arr").back(), "complete1Arr");
    ASSERT_EQ(list("complete1Arr").size(), 2u);
    runtime->advanceFrames(3);
    auto rows = piles();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "2HEART,0,0,0|2|4|9");
    EXPECT_EQ(rows[1], "2HEART,0,0,0|2|5|9");
}

// An unknown round id makes the host refuse the report: no row is stored, nothing is sent again,
// and the reporter stops waiting.
TEST_F(ReportTest, AnAnswerOtherThanTheConfirmationEndsTheReport) {
    Globe::self().mini_game_id = "not-a-round";
    openAt({{"piles1Arr", {up("AS")}}});
    tapTop("piles1Arr");
    runtime->advanceFrames(3);
    EXPECT_TRUE(piles().empty());
    EXPECT_EQ(Globe::self().amf_obj.get("message"), rt::Value("Piles Not Updated"));
    EXPECT_EQ(strData::waiting(), waitingBefore);
}

TEST(FoundationText, CountAndSuitWord) {
    rt::ArtLibrary art;
    strData::CardList hearts = {std::make_shared<CardBase>("card_3_1", art),
                                std::make_shared<CardBase>("card_3_2", art)};
    EXPECT_EQ(strData::foundationText(hearts), "2HEART");
    // An empty foundation has no suit to name, which is why the rows above read 2HEART,0,0,0.
    EXPECT_EQ(strData::foundationText({}), "0");
    EXPECT_EQ(strData::foundationText({std::make_shared<CardBase>("card_1_1", art)}), "1DIAMOND");
    EXPECT_EQ(strData::foundationText({std::make_shared<CardBase>("card_2_1", art)}), "1CLUB");
    EXPECT_EQ(strData::foundationText({std::make_shared<CardBase>("card_4_1", art)}), "1SPADE");
}

}  // namespace
