#pragma once
// A real web host on an ephemeral loopback port with a fresh database.

#include <gtest/gtest.h>

#include "support/amf_client.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

class WebFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "assets" / "FB_SHARE");
        web::WebConfig c;
        c.dataDir = dir.path() / "data";
        c.assetsDir = dir.path() / "assets";
        c.hashCost = web::HashCost::Minimal;
        c.socialKey = socialKey;
        server = std::make_unique<web::WebServer>(c);
        auto err = server->start();
        ASSERT_FALSE(err) << *err;
    }
    void TearDown() override { server.reset(); }
    std::string gateway() const { return server->baseUrl() + web::kGatewayPath; }
    std::unique_ptr<AmfClient> client() { return std::make_unique<AmfClient>(gateway()); }
    /// Registers `name` on `c` (which then holds its session).
    AmfAnswer registerPlayer(AmfClient& c, const std::string& name, const std::string& pass = "5f4dcc3b5aa765d61d8327deb882cf99") {
        return c.call("palvena/palvena_registration/user_registration",
                      rt::Record{{"userName", name}, {"pass", pass}, {"type", "email"}});
    }

    const std::string socialKey = "test-social-key";
    TempDir dir;
    std::unique_ptr<web::WebServer> server;
};
