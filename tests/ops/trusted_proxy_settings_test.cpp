// A reverse proxy named in the settings file is trusted like one named by flag: the clients it
// forwards count by their own addresses, so a guesser behind it slows only itself. Not named,
// every forwarded client is the proxy's one address.
#include <gtest/gtest.h>

#include <fstream>

#include "sign_in_throttle.hpp"
#include "support/amf_client.hpp"
#include "support/child_process.hpp"
#include "support/service_names.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace {

const char* kGuesser = "203.0.113.7";
const char* kOwner = "198.51.100.20";

struct ProxyCase {
    const char* what;
    const char* settings;
    const char* ownerAnswer;  // the owner's right password, from another forwarded address
};

const ProxyCase kCases[] = {
    {"named as a list", R"({"trusted_proxy": ["10.9.9.9", "127.0.0.1"]})", "User name and password correct"},
    {"named as one address", R"({"trusted_proxy": "127.0.0.1"})", "User name and password correct"},
    {"another proxy named", R"({"trusted_proxy": "10.9.9.9"})", "Too Many Attempts"},
    {"none named", "{}", "Too Many Attempts"},
};

AmfAnswer sign_in(const std::string& gateway, const char* from, const char* pass) {
    AmfClient c(gateway);
    c.forwardedFor = from;
    return c.call(svc::kLogin, rt::Record{{"userName", "ann"}, {"pass", pass}, {"type", "email"}});
}

TEST(TrustedProxySettings, AProxyNamedInTheSettingsFileMakesForwardedClientsCountApart) {
    for (const auto& c : kCases) {
        TempDir dir;
        std::ofstream(dir.path() / "settings.json") << c.settings;
        ChildProcess server({ORVANTA_SERVER_BIN, "--data", (dir.path() / "d").string(), "--port", "0", "--admin-port",
                             "-1", "--fast-hash", "--config", (dir.path() / "settings.json").string()},
                            dir.path() / "stderr");
        int port = server.portAfter("listening on");
        ASSERT_GT(port, 0) << c.what << ": " << server.stderrText();
        const std::string gateway = "http://127.0.0.1:" + std::to_string(port) + web::kGatewayPath;
        AmfClient owner(gateway);
        ASSERT_EQ(owner.call(svc::kRegister, rt::Record{{"userName", "ann"}, {"pass", "pw"}, {"type", "email"}}).message(),
                  "Successfully inserted");
        for (int i = 0; i < web::throttle::kAccountFromAddress.freeFailures; ++i)
            ASSERT_EQ(sign_in(gateway, kGuesser, "wrong").message(), "Incorrect user name or password") << c.what;
        EXPECT_EQ(sign_in(gateway, kGuesser, "pw").message(), "Too Many Attempts") << c.what;
        EXPECT_EQ(sign_in(gateway, kOwner, "pw").message(), c.ownerAnswer) << c.what;
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait(), 0) << c.what;
    }
}

}  // namespace
