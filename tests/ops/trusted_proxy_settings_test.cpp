// A reverse proxy named in the settings file is trusted like one named by flag: the clients it
// forwards count by their own addresses, so a guesser behind it slows only itself. Not named,
// every forwarded client is the proxy's one address.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "sign_in_throttle.hpp"
#include "support/amf_client.hpp"
#include "support/child_process.hpp"
#include "support/service_names.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace {

using namespace std::chrono_literals;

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

// The host keeps waits in whole seconds of its clock (time()): the first wait after the free
// failures ends at the next whole second, so the last failure and both checks must fall within
// one second for the answers to say anything. A run that straddles a second is tried again.
std::int64_t clock_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void sleep_into_a_fresh_second() {
    auto now = std::chrono::system_clock::now();
    auto next = std::chrono::ceil<std::chrono::seconds>(now) + 20ms;
    std::this_thread::sleep_until(next);
}

TEST(TrustedProxySettings, AProxyNamedInTheSettingsFileMakesForwardedClientsCountApart) {
    for (const auto& c : kCases) {
        bool judged = false;
        for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
            TempDir dir;
            std::ofstream(dir.path() / "settings.json") << c.settings;
            ChildProcess server({ORVANTA_SERVER_BIN, "--data", (dir.path() / "d").string(), "--port", "0",
                                 "--admin-port", "-1", "--fast-hash", "--config",
                                 (dir.path() / "settings.json").string()},
                                dir.path() / "stderr");
            int port = server.portAfter("listening on");
            ASSERT_GT(port, 0) << c.what << ": " << server.stderrText();
            const std::string gateway = "http://127.0.0.1:" + std::to_string(port) + web::kGatewayPath;
            AmfClient owner(gateway);
            ASSERT_EQ(
                owner.call(svc::kRegister, rt::Record{{"userName", "ann"}, {"pass", "pw"}, {"type", "email"}}).message(),
                "Successfully inserted");
            for (int i = 1; i < web::throttle::kAccountFromAddress.freeFailures; ++i)
                ASSERT_EQ(sign_in(gateway, kGuesser, "wrong").message(), "Incorrect user name or password") << c.what;
            sleep_into_a_fresh_second();
            const std::int64_t before = clock_now();
            ASSERT_EQ(sign_in(gateway, kGuesser, "wrong").message(), "Incorrect user name or password") << c.what;
            const std::string guesserAnswer = sign_in(gateway, kGuesser, "pw").message();
            const std::string ownerAnswer = sign_in(gateway, kOwner, "pw").message();
            judged = clock_now() == before;
            if (judged) {
                EXPECT_EQ(guesserAnswer, "Too Many Attempts") << c.what;
                EXPECT_EQ(ownerAnswer, c.ownerAnswer) << c.what;
            }
            server.signal(SIGTERM);
            EXPECT_EQ(server.wait(), 0) << c.what;
        }
        EXPECT_TRUE(judged) << c.what << ": no try fell within one second of the host's clock";
    }
}

}  // namespace
