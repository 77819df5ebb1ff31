// SIGTERM while 200 sign-ups are in flight (with real password hashing, so they are still being
// worked on): the server stops taking connections, answers what it has begun, and exits with a
// summary. Every sign-up it answered as done is stored; every one it stored was answered, or is
// counted in the log as cut.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "support/amf_client.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace {

std::set<std::string> stored_names(const std::filesystem::path& db) {
    std::set<std::string> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT name FROM players", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

/// The number after `key=` in the log's stop_ended line, or -1.
long stop_figure(const std::string& log, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("stop_ended .*" + key + "=([0-9]+)"))) return -1;
    return std::stol(m[1]);
}

TEST(GracefulStop, SigtermUnder200SignUpsLosesNoAnswerSilently) {
    TempDir dir;
    ChildProcess server({ORVANTA_SERVER_BIN, "--port", "0", "--admin-port", "-1", "--stop-grace-ms", "30000",
                         "--data", (dir.path() / "d").string()},
                        dir.path() / "stderr");
    int port = server.portAfter("listening on");
    ASSERT_GT(port, 0);
    std::string gateway = "http://127.0.0.1:" + std::to_string(port) + web::kGatewayPath;

    constexpr int kSignUps = 200;
    std::mutex mutex;
    std::condition_variable someAnswered;
    std::set<std::string> done, refusedBusy;
    int answers = 0, unanswered = 0;
    std::atomic<bool> go{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < kSignUps; ++i)
        clients.emplace_back([&, i] {
            AmfClient c(gateway);
            std::string name = "stop" + std::to_string(i);
            while (!go) std::this_thread::yield();
            auto a = c.call("palvena/palvena_registration/user_registration",
                            rt::Record{{"userName", name}, {"pass", "pw"}, {"type", "email"}});
            std::lock_guard lock(mutex);
            if (a.httpStatus == 200) ++answers;
            else ++unanswered;
            if (a.message() == "Successfully inserted") done.insert(name);
            if (a.fault) refusedBusy.insert(name);
            someAnswered.notify_all();
        });
    go = true;
    {
        std::unique_lock lock(mutex);
        someAnswered.wait(lock, [&] { return answers + unanswered >= 5; });
    }
    server.signal(SIGTERM);  // with most of the 200 still being hashed or queued
    for (auto& t : clients) t.join();
    ASSERT_EQ(server.wait(), 0);

    const std::string log = server.stderrText();
    const auto stored = stored_names(dir.path() / "d" / "orvanta.db");
    for (const auto& name : done) EXPECT_TRUE(stored.count(name)) << name << " was answered as stored but is not";
    for (const auto& name : refusedBusy) EXPECT_FALSE(stored.count(name)) << name << " was refused but stored";
    long storedUnanswered = 0;
    for (const auto& name : stored) storedUnanswered += done.count(name) ? 0 : 1;
    ASSERT_NE(stop_figure(log, "cut_after_work"), -1) << "no summary line:\n" << log;
    EXPECT_LE(storedUnanswered, stop_figure(log, "cut_after_work")) << "stored but neither answered nor logged";
    // Within a grace this long everything begun is answered.
    EXPECT_EQ(stop_figure(log, "cut"), 0) << log;
    EXPECT_EQ(storedUnanswered, 0);
    EXPECT_GT(done.size(), 0u);
    std::cout << "answered " << answers << " (stored " << done.size() << ", refused " << refusedBusy.size()
              << "), unanswered " << unanswered << ", stored " << stored.size() << "\n";
    for (const char* line : {"stop_begun", "stop_ended"}) {
        auto at = log.find(line);
        if (at != std::string::npos) std::cout << log.substr(at, log.find('\n', at) - at) << "\n";
    }
}

}  // namespace
