// The web host's game modules: a game joins by its entry alone (its services are served and
// counted, its open rounds closed by a newer one), and the round store closes only the open
// states of the game it is asked for.
#include <gtest/gtest.h>

#include "game_module.hpp"
#include "services.hpp"
#include "support/web_fixture.hpp"

namespace {

using rt::Record;
using web::RoundState;

/// A game of the test's own: one service opening a round, whose open states are Open and Dealt.
class ToyGame : public web::GameModule {
public:
    using GameModule::GameModule;
    std::vector<std::pair<std::string, web::Service>> services() override {
        return {serve("palvena/toy/start", &ToyGame::start)};
    }
    const char* kind() const override { return "toy"; }

private:
    Record start(const Record& in, web::Caller& c) {
        Record answer;
        // Finding the player, closing the old round and opening the new one share one transaction,
        // so a throw from a later step takes the earlier ones back with it.
        db_.transaction([&] {
            Player p = requirePlayer(c, in, nullptr);
            // The close must come before the open: the new round starts in Open, one of toy's open
            // states, so in the other order it would be abandoned at once.
            rounds_.closeOpen(p.id, "toy");
            std::string id = newRoundId("toy-");
            rounds_.open(id, p.id, "toy", 0, RoundState::Open);
            answer.set("roundId", id);
        });
        return answer;
    }
};

// Joins the two parts the host gets for a game: the states of "toy" rounds, with Open and Dealt in
// the first list, and a factory that builds the module from the host's parts. An empty path keeps
// the service's usual name; a test passes another to cause or avoid a clash.
web::GameEntry toy_entry(std::string path = "") {
    return {{{"toy", {{RoundState::Open, RoundState::Dealt}, {RoundState::Dealt}}}},
            [path](web::ServiceParts& parts) -> std::unique_ptr<web::GameModule> {
                // Inherits the constructors and changes the service path alone, so the handler and
                // the game's name stay those of ToyGame.
                struct Renamed : ToyGame {
                    using ToyGame::ToyGame;
                    std::string path;
                    std::vector<std::pair<std::string, web::Service>> services() override {
                        auto all = ToyGame::services();
                        // Index 0 is sure to exist, as ToyGame::services gives exactly one pair.
                        if (!path.empty()) all[0].first = path;
                        return all;
                    }
                };
                auto game = std::make_unique<Renamed>(parts);
                game->path = path;
                return game;
            }};
}

class GameModulesTest : public WebFixture {
protected:
    void SetUp() override {
        WebFixture::SetUp();
        // A skip raised in the base SetUp ends that function alone, so this one has to return too
        // before it opens storage.
        if (IsSkipped()) return;
        server.reset();  // the services are driven directly, on the same storage
        storage = web::open_storage(config);
        options.hashCost = web::HashCost::Minimal;
        options.now = [this] { return now(); };
    }
    std::vector<web::GameEntry> withToy(const std::string& path = "") {
        auto games = web::game_modules();
        games.push_back(toy_entry(path));
        return games;
    }
    // Splits at the last slash into the service and its method: "palvena/toy/start" becomes
    // "palvena/toy" and "start". The path must hold a slash; without one both parts would be the
    // whole string, since npos + 1 wraps to 0.
    Record call(web::GameServices& s, const std::string& path, const Record& in, web::Caller& c) {
        auto slash = path.rfind('/');
        return s.call(path.substr(0, slash), path.substr(slash + 1), in, c);
    }
    std::unique_ptr<web::Db> storage;
    web::ServiceOptions options;
};

TEST_P(GameModulesTest, AGameJoinsByItsEntryAloneAndANewRoundClosesItsOpenOne) {
    web::GameServices services(*storage, options, withToy());
    web::Caller ann;
    call(services, "palvena/palvena_registration/user_registration",
         Record{{"userName", "ann"}, {"pass", "pw"}, {"type", "email"}}, ann);
    // The registration fills in the Caller, and the toy calls below send an empty record, so the
    // player is known from ann alone.
    ASSERT_TRUE(ann.playerId);
    ASSERT_TRUE(services.serves("palvena/toy/start"));
    std::string first = call(services, "palvena/toy/start", Record{}, ann).get("roundId").as_string();
    std::string second = call(services, "palvena/toy/start", Record{}, ann).get("roundId").as_string();
    EXPECT_EQ(services.callsReceived("palvena/toy/start"), 2u);
    EXPECT_EQ(sql("SELECT state FROM rounds WHERE id = '" + first + "'"), std::vector<std::string>{"abandoned"});
    EXPECT_EQ(sql("SELECT state FROM rounds WHERE id = '" + second + "'"), std::vector<std::string>{"open"});
    // The usual games are served beside it.
    EXPECT_TRUE(services.serves("palvena/palvena_game_play/gamePlay"));
    EXPECT_TRUE(services.serves("palvena/palvena_manpattan/manpattanDeal"));
}

TEST_P(GameModulesTest, TwoModulesAnsweringOneServiceOrKeepingOneGameStopTheHost) {
    // The toy's one service takes the path of a usual game's, so the constructor itself has to
    // throw.
    EXPECT_THROW(web::GameServices(*storage, options, withToy("palvena/palvena_game_play/gamePlay")), std::logic_error);
    // The second toy answers another path, which leaves the shared game name as the one clash.
    auto twice = withToy();
    twice.push_back(toy_entry("palvena/toy/other"));  // another module keeping rounds of "toy"
    EXPECT_THROW(web::GameServices(*storage, options, twice), std::logic_error);
}

TEST_P(GameModulesTest, ClosingOpenRoundsTouchesOnlyThatGamesOpenStatesOfThatPlayer) {
    web::GameServices host(*storage, options, withToy());  // makes the players' table
    sql("INSERT INTO players (name, coins, created_at) VALUES ('ann', 0, 0), ('bob', 0, 0)");
    std::int64_t ann = std::stoll(sql("SELECT id FROM players WHERE name = 'ann'").at(0));
    std::int64_t bob = std::stoll(sql("SELECT id FROM players WHERE name = 'bob'").at(0));
    std::int64_t clock = 0;
    std::function<std::int64_t()> now = [&clock] { return ++clock; };
    // A store with a table of its own. Started counts as open for "other", so the row o-started
    // stays as it is because of its game and not because of its state.
    web::Rounds rounds(*storage, now,
                       {{"toy", {{RoundState::Open, RoundState::Dealt}}}, {"other", {{RoundState::Started}}}});
    struct Case {
        const char* id;
        std::int64_t player;
        const char* game;
        RoundState state;
        const char* after;
    } cases[] = {
        {"t-open", ann, "toy", RoundState::Open, "abandoned"},
        {"t-dealt", ann, "toy", RoundState::Dealt, "abandoned"},
        {"t-settled", ann, "toy", RoundState::Settled, "settled"},    // not an open state of the game
        {"o-started", ann, "other", RoundState::Started, "started"},  // another game
        {"b-open", bob, "toy", RoundState::Open, "open"},             // another player
    };
    storage->transaction([&] {
        for (const Case& c : cases) rounds.open(c.id, c.player, c.game, 0, c.state);
        rounds.closeOpen(ann, "toy");
    });
    for (const Case& c : cases)
        EXPECT_EQ(sql(std::string("SELECT state FROM rounds WHERE id = '") + c.id + "'"),
                  std::vector<std::string>{c.after})
            << c.id;
    // A game absent from the store's table is a logic error, not a close that finds nothing.
    EXPECT_THROW(storage->transaction([&] { rounds.closeOpen(ann, "unknown"); }), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Storage, GameModulesTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
