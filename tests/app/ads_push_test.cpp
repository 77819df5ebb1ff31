/*
 * Runs the app against simulated advert and push services and reads the outcome from the status
 * text, the advert panel and the shared Globe flags. A service has to be provided to the runtime
 * before start(), because the app looks for it while starting; frames are then advanced so that
 * its answers arrive. The advert tests follow one placement from connecting through showing,
 * earning and spending to dismissal. The push tests use the plain fixture and cover the app both
 * with and without a service.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/ads/conn_listener.hpp"
#include "common/status_line.hpp"
#include "sdk/simulated_ad_sdk.hpp"
#include "sdk/simulated_push_sdk.hpp"
#include "support/app_fixture.hpp"

namespace {

class AdsTest : public AppFixture {
protected:
    // The base set-up comes first because the simulated service is built on its runtime. The test
    // keeps a share of the service so it can force failures and emit balances.
    void SetUp() override {
        AppFixture::SetUp();
        ads = std::make_shared<sdk::SimulatedAdSdk>(*runtime);
        runtime->provide<sdk::AdSdk>(ads);
    }
    /// Start-up through the sign-in frame, with the placement's content ready.
    void startConnected() {
        start();
        runtime->advanceFrames(3);
        ASSERT_NE(Globe::self().connection_listen, nullptr);
        ASSERT_TRUE(Globe::self().connection_listen->connected());
    }
    // Looked up afresh on each call, so it gives null once the advert has left the root.
    rt::Element* panel() { return root().getChildByName(sdk::SimulatedAdSdk::kPanel); }
    // Needs connection_listen and its placement to exist, so call it only after startConnected().
    placement& place() { return *Globe::self().connection_listen->place; }

    std::shared_ptr<sdk::SimulatedAdSdk> ads;
};

TEST_F(AdsTest, ConnectingMakesThePlacementAndRequestsItsContent) {
    startConnected();
    EXPECT_TRUE(ads->debugEnabled());
    ASSERT_NE(place().directPlayPlacement, nullptr);
    EXPECT_EQ(place().directPlayPlacement->name(), "new test");
    EXPECT_TRUE(place().directPlayPlacement->isContentReady());
}

TEST_F(AdsTest, PlacementEventsWriteTheirStatusTexts) {
    startConnected();
    // The handlers below are called directly with this placement, so no advert has to run.
    auto& p = *place().directPlayPlacement;
    struct Case {
        std::function<void()> event;
        const char* status;
    };
    // Some handlers drop what they are given: a failed request writes a fixed text, not "no fill",
    // and a video error writes its event type, not "broken".
    const Case cases[] = {
        {[&] { place().onRequestSuccess(p, true); }, "true"},
        {[&] { place().onRequestSuccess(p, false); }, "false"},
        {[&] { place().onRequestFailure(p, "no fill"); }, "On Request Failure"},
        {[&] { place().onContentReady(p); }, "new test"},
        {[&] { place().onContentShow(p); }, "On Content Show"},
        {[&] { place().onEarnedCurrency(sdk::ad_event::EARNED_CURRENCY, 7); }, "7"},
        {[&] { place().onVideoEvent(sdk::ad_event::VIDEO_ERROR, "broken"); }, "VIDEO_ERROR"},
        {[&] { Globe::self().connection_listen->onViewEvent(sdk::ad_event::VIEW_OPENING, "FULLSCREEN"); },
         "FULLSCREEN"},
    };
    // No two expected texts are the same, so a handler that writes nothing is caught by the text
    // left from the case before.
    for (const auto& c : cases) {
        c.event();
        EXPECT_EQ(status_text(), c.status);
    }
}

TEST_F(AdsTest, AFailedRequestIsReportedAndNothingCanBeShown) {
    // Must come before startConnected(), since connecting is what sends the request.
    ads->failNextRequest("no fill");
    startConnected();
    EXPECT_FALSE(place().directPlayPlacement->isContentReady());
    Globe::self().connection_listen->playAds();
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(AdsTest, PlayAdsBeforeTheConnectionShowsNothing) {
    start();
    Globe::self().connection_listen->playAds();  // the connection answers one frame later
    // Lets the connection complete, to show that the early call was not kept and played later.
    runtime->advanceFrames(3);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(AdsTest, TheAdvertCountsDownEarnsSpendsOnceAndIsDismissed) {
    startConnected();
    Globe& g = Globe::self();
    // Marks the advert as offered for coins; without this flag the balance event would spend
    // nothing.
    g.ad_coins = true;
    g.connection_listen->playAds();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(status_text(), "VIDEO_START");
    rt::Element* close = panel()->findDescendant(sdk::SimulatedAdSdk::kCloseButton);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->visible);
    g.connection_listen->playAds();  // shown content is used up: a second offer shows nothing new
    // Still one panel, on top of all but the blocking overlay and the exit question.
    for (std::size_t i = root().childIndex(panel()) + 1; i < root().numChildren(); ++i)
        EXPECT_GT(root().children()[i]->stackLayer(), 0) << root().children()[i]->name;

    runtime->advance(5000);
    EXPECT_TRUE(close->visible);
    // The earned currency's balance was spent at once, because the advert was offered for it.
    EXPECT_FALSE(g.ad_coins);
    // The flag drops as soon as the balance is reported, but the spend itself is answered a frame
    // later.
    runtime->advanceFrames(1);
    EXPECT_EQ(ads->balance(), 0);
    EXPECT_EQ(status_text(), "Currency Amount: 0");  // the spend-succeeded event's texts
    // A completed video brings fresh content for the next offer.
    EXPECT_TRUE(place().directPlayPlacement->isContentReady());

    // Set again because the spend has already cleared it; otherwise the last check could not tell
    // that dismissal clears it too.
    g.ad_coins = true;
    tap(std::string(sdk::SimulatedAdSdk::kPanel) + "." + sdk::SimulatedAdSdk::kCloseButton);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(status_text(), "On Content Dismissial");
    EXPECT_FALSE(g.ad_coins);
}

TEST_F(AdsTest, BalanceEventsSpendOnlyWhileTheFlagIsSetAndOnlyAPositiveBalance) {
    startConnected();
    // The first two fields are set up before the event; the last two are expected one frame after
    // it.
    struct Case {
        bool flag;
        int balance;
        int left;
        bool flagAfter;
    };
    // A zero balance leaves the flag set for a later one, 5 is spent down to 0 and clears it, and
    // 7 stays untouched because the flag is off.
    const Case cases[] = {{true, 0, 0, true}, {true, 5, 0, false}, {false, 7, 7, false}, {true, 3, 0, false}};
    for (const auto& c : cases) {
        Globe::self().ad_coins = c.flag;
        ads->emitBalance(c.balance);
        // Read before the frame advances, because a spend that succeeds then writes its own text
        // over this one.
        EXPECT_EQ(status_text(), "Currency Amount: " + std::to_string(c.balance));
        runtime->advanceFrames(1);
        EXPECT_EQ(ads->balance(), c.left) << c.balance;
        EXPECT_EQ(Globe::self().ad_coins, c.flagAfter) << c.balance;
    }
    // A second balance event after a spend spends nothing.
    ads->emitBalance(4);
    // The last case left the flag cleared, so the 4 stays.
    runtime->advanceFrames(1);
    EXPECT_EQ(ads->balance(), 4);
}

TEST_F(AppFixture, PushStartsWhenTheServiceIsThereAndReportsEveryNotification) {
    auto push = std::make_shared<sdk::SimulatedPushSdk>();
    runtime->provide<sdk::PushSdk>(push);
    start();
    runtime->advanceFrames(1);
    EXPECT_EQ(status_text(), "Notification Worked...");
    EXPECT_TRUE(push->initialised());
    EXPECT_EQ(push->appId(), runtime->settings().get("push_app_id"));
    using K = sdk::SimulatedPushSdk::Kind;
    // Payloads reach the status text unchanged, whether JSON or plain words, for each of the three
    // kinds.
    for (auto [kind, payload] : {std::pair{K::AlertDismissed, "{\"a\":1}"}, std::pair{K::InForeground, "hello"},
                                 std::pair{K::Resumed, "{\"b\":2}"}}) {
        push->deliver(kind, payload);
        EXPECT_EQ(status_text(), payload);
    }
}

// No push service is provided here, so start-up has to take the other branch and still get through
// its first frame.
TEST_F(AppFixture, WithoutAPushServiceTheAppSaysSoAndRunsOn) {
    start();
    runtime->advanceFrames(1);
    EXPECT_EQ(status_text(), "Notification Not Worked...");
}

}  // namespace
