// Every bad setting stops a server at start, saying which setting, the value and what is allowed,
// whether it came as a flag or from the settings file.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/settings.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

struct BadSetting {
    const char* program;  // ORVANTA_SERVER_BIN or ORVANTA_ROOMS_BIN
    std::vector<std::string> args;
    const char* file;  // settings file contents ("": none)
    const char* message;
};

const char* kServer = ORVANTA_SERVER_BIN;
const char* kRooms = ORVANTA_ROOMS_BIN;

const BadSetting kCases[] = {
    {kServer, {"--port", "99999"}, "", "--port: Value 99999 not in range 0 to 65535"},
    {kServer, {"--port", "-1"}, "", "--port: Value -1 not in range 0 to 65535"},
    {kServer, {"--port", "80x"}, "", "--port"},
    {kServer, {"--host", "localhost.example"}, "", "--host: 'localhost.example' is not an IP address"},
    {kServer, {"--admin-port", "70000"}, "", "--admin-port: Value 70000 not in range -1 to 65535"},
    {kServer, {"--stop-grace-ms", "-5"}, "", "--stop-grace-ms: Value -5 not in range 0 to 600000"},
    {kServer, {"--workers", "0"}, "", "--workers: Value 0 not in range 1 to 4096"},
    {kServer, {"--public-url", "ftp://x"}, "", "--public-url: 'ftp://x' is not an http:// or https:// address"},
    {kServer, {"--social-key-file", "/nonexistent/key"}, "", "--social-key-file: File does not exist"},
    {kServer, {}, "{\"port\": 99999}", "--port: Value 99999 not in range 0 to 65535"},
    {kServer, {}, "{\"port\": 1,\n \"hots\": \"x\"}", "unknown setting 'hots'"},
    {kServer, {}, "{\n  \"port\": 8000\n  \"host\": \"127.0.0.1\"\n}", "line 3, column 8: syntax error while parsing object"},
    {kServer, {}, "[1, 2]", "expected a JSON object"},
    {kServer, {"--trusted-proxy", "proxy.example"}, "", "--trusted-proxy: 'proxy.example' is not an IP address"},
    {kServer, {}, "{\"trusted_proxy\": [\"10.0.0.2\", \"10.0.0.x\"]}", "--trusted-proxy: '10.0.0.x' is not an IP address"},
    {kRooms, {"--port", "99999"}, "", "--port: Value 99999 not in range 0 to 65535"},
    {kRooms, {"--http-port", "-2"}, "", "--http-port: Value -2 not in range -1 to 65535"},
    {kRooms, {"--decks", "9"}, "", "--decks: Value 9 not in range 1 to 8"},
    {kRooms, {"--penetration", "7"}, "", "--penetration: Value 7 not in range 0.1"},
    {kRooms, {"--web-host", "https://127.0.0.1:8000"}, "", "--web-host: 'https://127.0.0.1:8000' is not http://host:port"},
    {kRooms, {"--web-host", "http://127.0.0.1"}, "", "is not http://host:port"},
    {kRooms, {"--web-host", "http://127.0.0.1:0"}, "", "the port must be 1 to 65535"},
    {kRooms, {"--tables", "0"}, "", "--tables: Value 0 not in range 1 to 100000"},
    {kRooms, {"--tables", "20", "--max-tables", "10"}, "", "--tables: 20 is more than --max-tables (10)"},
    {kRooms, {"--turn-ms", "abc"}, "", "--turn-ms"},
    {kRooms, {}, "{\"decks\": 0}", "--decks: Value 0 not in range 1 to 8"},
    {kRooms, {}, "{\"report_queue_hands\": \"abc\"}", "--report-queue-hands"},
    {kRooms, {}, "{\"decks\": {\"n\": 6}}", "'decks' must be text, a number or true/false"},
    {kRooms, {"--blackjack-pays", "2:1"}, "", "--blackjack-pays: a blackjack may pay at most 3:2"},
    {kRooms, {"--blackjack-pays", "3/2"}, "", "--blackjack-pays: '3/2' is not a ratio N:D"},
    {kRooms, {}, "{\"blackjack_pays\": \"8:5\"}", "--blackjack-pays: a blackjack may pay at most 3:2"},
    {kServer, {"--bahar-pays", "2:1"}, "", "--andar-pays/--bahar-pays: stakes on both sides would return 120.00 %"},
    {kServer, {"--andar-pays", "0:1"}, "", "each side must pay something"},
    {kServer, {}, "{\"solitaire_win_pays\": \"1:2\"}", "--solitaire-win-pays: a completed deal must pay back"},
    {kServer, {"--solitaire-minute-pays", "1:0"}, "", "--solitaire-minute-pays: '1:0' is not a ratio"},
};

TEST(BadSettings, EachIsRefusedAtStartWithItsNameValueAndRange) {
    TempDir dir;
    for (const auto& c : kCases) {
        std::vector<std::string> args{c.program};
        if (std::string(c.program) == kServer) args.insert(args.end(), {"--data", (dir.path() / "d").string()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (*c.file) {
            std::ofstream(dir.path() / "settings.json") << c.file;
            args.insert(args.end(), {"--config", (dir.path() / "settings.json").string()});
        }
        auto [code, err] = run_to_end(args, dir.path() / "stderr");
        std::string shown = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
        for (std::size_t i = 1; i < args.size(); ++i) shown += " " + args[i];
        EXPECT_NE(code, 0) << shown << " started";
        EXPECT_NE(err.find(c.message), std::string::npos) << shown << "\nsaid: " << err << "\nexpected: " << c.message;
    }
}

// The app's own settings file: a syntax error says where; text for a number is refused.
TEST(BadSettings, AppSettingsFileSaysWhereAndRefusesTextForNumbers) {
    TempDir dir;
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"{\"http_timeout_ms\": \"abc\"}", "setting 'http_timeout_ms': 'abc' is not a whole number"},
        {"{\"http_timeout_ms\": 2.5}", "'2.5' is not a whole number"},
        {"{\n \"ad_seconds\": 5,\n \"ad_reward\" 5\n}", "line 3, column 14"},
        {"{\"ad_seconds\": 5,}", "line 1, column"},
        {"[]", "not a JSON object"},
        {"{\"no_such_setting\": 1}", "unknown setting 'no_such_setting'"},
    };
    for (const auto& c : cases) {
        rt::Settings s;
        s.define("http_timeout_ms", "15000", "");
        s.define("ad_seconds", "5", "");
        s.define("ad_reward", "5", "");
        std::ofstream(dir.path() / "s.json") << c.file;
        auto err = s.loadFile(dir.path() / "s.json");
        ASSERT_TRUE(err) << c.file;
        EXPECT_NE(err->find(c.message), std::string::npos) << *err;
        EXPECT_EQ(s.get("http_timeout_ms"), "15000") << c.file;
    }
    rt::Settings s;
    s.define("http_timeout_ms", "15000", "");
    std::ofstream(dir.path() / "good.json") << "{\"http_timeout_ms\": 2000}";
    EXPECT_FALSE(s.loadFile(dir.path() / "good.json"));
    EXPECT_EQ(s.getInt("http_timeout_ms"), 2000);
    EXPECT_TRUE(s.apply("http_timeout_ms=abc"));
}

}  // namespace
