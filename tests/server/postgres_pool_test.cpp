// PostgreSQL storage when connections die and when servers start together.
#include <gtest/gtest.h>

#include <thread>

#include "support/web_fixture.hpp"

namespace {

/// Runs `sql` on a connection of its own to the test database; gives the first value.
std::string admin_value(const std::string& sql) {
    PGconn* conn = PQconnectdb(std::getenv("ORVANTA_TEST_PG"));
    PGresult* r = PQexec(conn, sql.c_str());
    // The value is copied into out before PQclear frees the result it points into. A failed query
    // or one without rows gives an empty string.
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(conn);
    return out;
}

TEST(PostgresPool, CallsSucceedAfterTheServersConnectionsAreTerminated) {
    std::string conninfo = fresh_pg_schema();
    if (conninfo.empty()) GTEST_SKIP() << "set ORVANTA_TEST_PG to a test database (scripts/test.sh does)";
    // The process id in the name marks this run's connections, so the termination below leaves
    // those of others on the same server alone.
    std::string app = "orvanta_reconnect_" + std::to_string(::getpid());
    TempDir dir;
    auto config = test_web_config(dir.path());
    config.postgres = conninfo + " application_name=" + app;
    auto server = start_web_host(config);
    AmfClient ann(server->baseUrl() + web::kGatewayPath);
    ASSERT_EQ(ann.call("palvena/palvena_registration/user_registration",
                       rt::Record{{"userName", "ann"}, {"pass", "x"}, {"type", "email"}})
                  .message(),
              "Successfully inserted");
    // COUNT makes PostgreSQL call pg_terminate_backend for each matching row, so one query ends
    // all of the host's connections.
    EXPECT_NE(admin_value("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = '" +
                          app + "'"),
              "0");
    // Every pooled connection is dead now; each call must find a live one.
    for (int i = 0; i < 5; ++i) {
        AmfAnswer a = ann.call("palvena/palvena_leaderBoard/leaderBoard", rt::Record{{"userName", "ann"}});
        EXPECT_FALSE(a.fault) << "call " << i << ": " << rt::to_text(a["faultString"]);
        EXPECT_EQ(a.message(), "LeaderBoard Details") << "call " << i;
    }
    // A new client and a write, after the reads above: the registration must find a live
    // connection too.
    AmfClient bob(server->baseUrl() + web::kGatewayPath);
    EXPECT_EQ(bob.call("palvena/palvena_registration/user_registration",
                       rt::Record{{"userName", "bob"}, {"pass", "x"}, {"type", "email"}})
                  .message(),
              "Successfully inserted");
}

TEST(PostgresPool, ServersStartingTogetherOnANewDatabaseAllFindTheSchema) {
    std::string conninfo = fresh_pg_schema();
    if (conninfo.empty()) GTEST_SKIP() << "set ORVANTA_TEST_PG to a test database (scripts/test.sh does)";
    // One slot per thread, so no lock is needed.
    std::vector<std::string> errors(4);
    std::vector<std::thread> servers;
    for (std::size_t i = 0; i < errors.size(); ++i)
        servers.emplace_back([&, i] {
            try {
                // The query fails if players is missing, so a server that opened without the
                // schema shows up here.
                web::open_postgres(conninfo)->query("SELECT COUNT(*) FROM players");
            } catch (const std::exception& e) {
                // An exception that left the thread would end the whole test process; its text is
                // kept and compared after the joins.
                errors[i] = e.what();
            }
        });
    for (auto& t : servers) t.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
}

}  // namespace
