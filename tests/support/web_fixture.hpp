#pragma once
// A real web host on an ephemeral loopback port with a fresh database.

#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>

#include <httplib.h>

#include "db.hpp"
#include "rooms/protocol.hpp"
#include "runtime/sha256.hpp"
#include "support/amf_client.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

/// The key tests' room servers sign their hand reports with.
inline const std::string kTestRoomsKey = "test-rooms-key-0123456789abcdef";

/// Sends a hand report as the room server would, signed with `key`; gives the HTTP status.
inline int post_hand_report(const std::string& baseUrl, const std::string& body, const std::string& key = kTestRoomsKey) {
    httplib::Client http(baseUrl);
    auto res = http.Post(rooms::proto::kHandReportPath, {{rooms::proto::kSignatureHeader, rt::hmac_sha256_hex(key, body)}},
                         body, "application/json");
    return res ? res->status : -1;
}

/// Asks the web host to take a stake as the room server would; gives the HTTP status.
inline int post_stake(const std::string& baseUrl, const std::string& player, const std::string& hand,
                      const std::string& step, std::int64_t amount, const std::string& key = kTestRoomsKey) {
    httplib::Client http(baseUrl);
    std::string body = "{\"player\":\"" + player + "\",\"hand\":\"" + hand + "\",\"room\":\"T1\",\"step\":\"" + step +
                       "\",\"amount\":" + std::to_string(amount) + "}";
    auto res = http.Post(rooms::proto::kStakePath, {{rooms::proto::kSignatureHeader, rt::hmac_sha256_hex(key, body)}},
                         body, "application/json");
    return res ? res->status : -1;
}

/// The report of one hand: `outcome` is what the room server says ("returned", "lost", ...).
inline std::string hand_json(const std::string& player, const std::string& hand, int bet, int staked, int returned,
                             const std::string& outcome = "returned") {
    return "{\"hands\":[{\"player\":\"" + player + "\",\"hand\":\"" + hand + "\",\"room\":\"T1\",\"bet\":" +
           std::to_string(bet) + ",\"staked\":" + std::to_string(staked) + ",\"returned\":" +
           std::to_string(returned) + ",\"outcome\":\"" + outcome + "\"}]}";
}

/// A one-hand report from hand_json that names `steps` (JSON) as withdrawn by the table.
inline std::string withdrawing(const std::string& report, const std::string& steps) {
    return report.substr(0, report.size() - 3) + ",\"withdrawn\":" + steps + "}]}";
}

/// Starts a web host keeping its database in `dir`/server (fast hashing, for tests).
/// `port` 0 picks a free one. Fails the test when it cannot start.
inline web::WebConfig test_web_config(const std::filesystem::path& dir, int port = 0,
                                      const std::string& social_key = "test-social-key") {
    web::WebConfig c;
    c.dataDir = dir / "server";
    c.assetsDir = dir / "assets";
    c.hashCost = web::HashCost::Minimal;
    c.socialKey = social_key;
    c.roomsKey = kTestRoomsKey;
    c.port = port;
    std::filesystem::create_directories(c.assetsDir / "FB_SHARE");
    return c;
}

inline std::unique_ptr<web::WebServer> start_web_host(const web::WebConfig& c) {
    auto server = std::make_unique<web::WebServer>(c);
    auto err = server->start();
    EXPECT_FALSE(err) << *err;
    return server;
}

inline std::unique_ptr<web::WebServer> start_web_host(const std::filesystem::path& dir, int port = 0) {
    return start_web_host(test_web_config(dir, port));
}

/// A fresh, empty schema in the test PostgreSQL database named by ORVANTA_TEST_PG (a libpq
/// connection string); gives the connection string that uses it, or "" when none is set.
inline std::string fresh_pg_schema() {
    const char* base = std::getenv("ORVANTA_TEST_PG");
    if (!base || !*base) return {};
    std::string schema = "t" + std::to_string(std::random_device{}()) + std::to_string(::getpid());
    PGconn* conn = PQconnectdb(base);
    if (PQstatus(conn) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot reach the test database: " << PQerrorMessage(conn);
        PQfinish(conn);
        return {};
    }
    PQclear(PQexec(conn, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema).c_str()));
    PQfinish(conn);
    return std::string(base) + " options='-csearch_path=" + schema + "'";
}

/// Rows of a query on a database file, each row's columns joined by '|'.
inline std::vector<std::string> sql_rows(const std::filesystem::path& db_file, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_open(db_file.c_str(), &db);
    std::vector<std::string> rows;
    sqlite3_exec(
        db, query.c_str(),
        [](void* out, int n, char** v, char**) {
            std::string row;
            for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(v[i] ? v[i] : "NULL");
            static_cast<std::vector<std::string>*>(out)->push_back(row);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

/// The web host on SQLite, or on PostgreSQL for tests instantiated with "postgres".
class WebFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        config = test_web_config(dir.path(), 0, socialKey);
        config.now = [this] { return now(); };
        // The tests' own clients stand in for players behind a proxy when they name an address.
        config.trustedProxies = {"127.0.0.1"};
        config.roundSeed = [this] { return fixedSeed.load() ? fixedSeed.load() : std::uint64_t(std::rand()); };
        if (backend() == "postgres") {
            config.postgres = fresh_pg_schema();
            if (config.postgres.empty())
                GTEST_SKIP() << "set ORVANTA_TEST_PG to a test database (scripts/test.sh does)";
        }
        server = start_web_host(config);
    }
    /// Every storage test ends with its ledger checked.
    void TearDown() override {
        server.reset();
        if (!IsSkipped()) expectLedgerBalances();
    }
    std::string backend() const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info && info->value_param() && std::string(info->value_param()).find("postgres") != std::string::npos
                   ? "postgres"
                   : "sqlite";
    }
    std::string gateway() const { return server->baseUrl() + web::kGatewayPath; }
    std::unique_ptr<AmfClient> client() { return std::make_unique<AmfClient>(gateway()); }
    /// A client the trusted proxy says comes from `address`.
    std::unique_ptr<AmfClient> clientFrom(const std::string& address) {
        auto c = client();
        c->forwardedFor = address;
        return c;
    }
    /// Rows of a query on the server's storage, columns joined by '|'.
    std::vector<std::string> sql(const std::string& q) {
        auto db = web::open_storage(config);
        std::vector<std::string> out;
        for (const auto& r : db->query(q)) {
            std::string row;
            for (std::size_t i = 0; i < r.cols.size(); ++i) row += (i ? "|" : "") + (r.cols[i] ? *r.cols[i] : "NULL");
            out.push_back(row);
        }
        return out;
    }
    /// Every player's ledger adds up: row by row (in the order written) each `balance_after` is
    /// the one before it plus the row's delta, starting from nothing, and the last one, like the
    /// sum of the deltas, is the player's balance.
    void expectLedgerBalances() {
        std::map<std::string, std::int64_t> balance;  // by player id, as the ledger walks it
        for (const auto& row : sql("SELECT l.id, l.player_id, l.delta, l.balance_after FROM ledger l "
                                   "ORDER BY l.player_id, l.id")) {
            auto f = split_row(row);
            std::int64_t& b = balance[f[1]];
            b += std::stoll(f[2]);
            EXPECT_EQ(std::stoll(f[3]), b) << "ledger row " << f[0] << " of player " << f[1]
                                           << ": balance_after is not the balance before it plus its delta";
        }
        for (const auto& row : sql("SELECT p.id, p.name, p.coins, (SELECT COALESCE(SUM(delta), 0) FROM ledger l "
                                   "WHERE l.player_id = p.id) FROM players p")) {
            auto f = split_row(row);
            EXPECT_EQ(f[2], f[3]) << "the balance of " << f[1] << " differs from the sum of its ledger";
            EXPECT_EQ(std::stoll(f[2]), balance[f[0]]) << "the balance of " << f[1] << " differs from its last ledger row";
        }
    }
    static std::vector<std::string> split_row(const std::string& row) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1)
            out.push_back(row.substr(start, bar - start));
        out.push_back(row.substr(start));
        return out;
    }
    /// The seed the host keeps for Andar Bahar game `game` (no answer carries it).
    std::string dealSeed(const rt::Value& game) {
        auto r = sql("SELECT seed FROM andar_bahar_games WHERE round_id = '" + rt::to_text(game) + "'");
        return r.empty() ? std::string() : r[0];
    }
    /// Registers `name` on `c` (which then holds its session).
    AmfAnswer registerPlayer(AmfClient& c, const std::string& name,
                             const std::string& pass = "5f4dcc3b5aa765d61d8327deb882cf99") {
        return c.call("palvena/palvena_registration/user_registration",
                      rt::Record{{"userName", name}, {"pass", pass}, {"type", "email"}});
    }

    const std::string socialKey = "test-social-key";
    /// The host's clock stands still at the real time the test began, moved on only by
    /// clockOffset (seconds): waits and expiries come out exact.
    const std::int64_t clockBase = static_cast<std::int64_t>(std::time(nullptr));
    std::atomic<std::int64_t> clockOffset{0};
    std::int64_t now() const { return clockBase + clockOffset.load(); }
    /// When set, every solitaire round is dealt from this seed.
    std::atomic<std::uint64_t> fixedSeed{0};
    TempDir dir;
    web::WebConfig config;
    std::unique_ptr<web::WebServer> server;
};
