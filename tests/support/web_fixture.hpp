#pragma once
// A real web host on an ephemeral loopback port with a fresh database.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/amf_client.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

/// Starts a web host keeping its database in `dir`/server (fast hashing, for tests).
/// `port` 0 picks a free one. Fails the test when it cannot start.
inline std::unique_ptr<web::WebServer> start_web_host(const std::filesystem::path& dir, int port = 0,
                                                     const std::string& social_key = "test-social-key") {
    web::WebConfig c;
    c.dataDir = dir / "server";
    c.assetsDir = dir / "assets";
    c.hashCost = web::HashCost::Minimal;
    c.socialKey = social_key;
    c.port = port;
    std::filesystem::create_directories(c.assetsDir / "FB_SHARE");
    auto server = std::make_unique<web::WebServer>(c);
    auto err = server->start();
    EXPECT_FALSE(err) << *err;
    return server;
}

/// Rows of a query on a database file, each row's columns joined by '|'.
inline std::vector<std::string> sql_rows(const std::filesystem::path& db_file, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_open(db_file.c_str(), &db);
    std::vector<std::string> rows;
    sqlite3_exec(db, query.c_str(), [](void* out, int n, char** v, char**) {
        std::string row;
        for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(v[i] ? v[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    }, &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

class WebFixture : public ::testing::Test {
protected:
    void SetUp() override { server = start_web_host(dir.path(), 0, socialKey); }
    void TearDown() override { server.reset(); }
    std::string gateway() const { return server->baseUrl() + web::kGatewayPath; }
    std::unique_ptr<AmfClient> client() { return std::make_unique<AmfClient>(gateway()); }
    std::vector<std::string> sql(const std::string& q) { return sql_rows(dir.path() / "server" / "orvanta.db", q); }
    /// Registers `name` on `c` (which then holds its session).
    AmfAnswer registerPlayer(AmfClient& c, const std::string& name, const std::string& pass = "5f4dcc3b5aa765d61d8327deb882cf99") {
        return c.call("palvena/palvena_registration/user_registration",
                      rt::Record{{"userName", name}, {"pass", pass}, {"type", "email"}});
    }

    const std::string socialKey = "test-social-key";
    TempDir dir;
    std::unique_ptr<web::WebServer> server;
};
