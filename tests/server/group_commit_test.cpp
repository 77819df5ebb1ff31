// SQLite group commit: what one request does stays its own, and what was answered is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "support/web_fixture.hpp"

namespace {

using namespace std::chrono_literals;

TEST(GroupCommit, AFailingRequestUndoesOnlyItselfAndNotTheOthersCommittedWithIt) {
    // A request's work and whether its rows should be there afterwards; kept also tells whether
    // its transaction call should return or throw.
    struct Kind {
        const char* name;
        std::function<void(web::Db&, const std::string&)> work;
        bool kept;
    };
    auto write = [](web::Db& d, const std::string& key) { d.exec("INSERT INTO t VALUES (?, 1)", {key}); };
    const Kind kinds[] = {
        {"plain write", write, true},
        {"refused after writing",
         [&](web::Db& d, const std::string& k) {
             write(d, k);
             throw std::runtime_error("refused");
         },
         false},
        {"breaks a check after writing",
         [&](web::Db& d, const std::string& k) {
             // The first row is valid and goes in; the second breaks CHECK (v >= 0). Both must be
             // gone, not just the one that failed.
             write(d, k);
             d.exec("INSERT INTO t VALUES (?, -1)", {k + "-negative"});
         },
         false},
        {"takes a taken key after writing",
         [&](web::Db& d, const std::string& k) {
             write(d, k);
             d.exec("INSERT INTO t VALUES ('taken', 1)");
         },
         false},
        {"an inner part fails and is caught",
         [&](web::Db& d, const std::string& k) {
             write(d, k);
             try {
                 // The inner transaction's row must go while the outer one's stays: the exception
                 // is caught inside the work, so the outer transaction ends normally.
                 d.transaction([&] {
                     write(d, k + "-inner");
                     throw std::runtime_error("inner");
                 });
             } catch (const std::runtime_error&) {
             }
         },
         true},
    };
    TempDir dir;
    auto db = web::open_sqlite((dir.path() / "t.db").string());
    db->exec("CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER CHECK (v >= 0))");
    db->exec("INSERT INTO t VALUES ('taken', 0)");

    // The writer is held while every request queues behind it, so they commit as one group.
    std::promise<void> held, go;
    std::thread holder([&] {
        db->transaction([&] {
            held.set_value();
            go.get_future().wait();
        });
    });
    // Without this wait a request could get in before the holder and commit by itself.
    held.get_future().wait();
    const int rounds = 4;
    std::atomic<int> queued{0};
    // -1 stands for no answer yet. Each thread writes its own int, at r * 5 + k (round 2, kind 3
    // goes to 13), so no lock is needed; the joins come before the reads.
    std::vector<int> answered(std::size(kinds) * rounds, -1);
    std::vector<std::thread> requests;
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < std::size(kinds); ++k)
            requests.emplace_back([&, r, k] {
                std::string key = "r" + std::to_string(r) + "k" + std::to_string(k);
                // Counted before the transaction call, as the thread can't count once it is
                // blocked in it. The count thus says "about to queue", which the short sleep below
                // makes up for.
                ++queued;
                try {
                    db->transaction([&] { kinds[k].work(*db, key); });
                    answered[r * std::size(kinds) + k] = 1;
                } catch (const std::exception&) {
                    answered[r * std::size(kinds) + k] = 0;
                }
            });
    while (queued < static_cast<int>(requests.size())) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // from queued-to-be to queued
    go.set_value();
    holder.join();
    for (auto& t : requests) t.join();

    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            std::string key = "r" + std::to_string(r) + "k" + std::to_string(k);
            EXPECT_EQ(answered[r * std::size(kinds) + k], kinds[k].kept ? 1 : 0) << kinds[k].name;
            EXPECT_EQ(db->query("SELECT k FROM t WHERE k = ?", {key}).size(), kinds[k].kept ? 1u : 0u)
                << kinds[k].name;
            // Catches the side rows "-inner" and "-negative", which no kind may leave behind, even
            // the one whose main row is kept.
            EXPECT_TRUE(db->query("SELECT k FROM t WHERE k LIKE ?", {key + "-%"}).empty()) << kinds[k].name;
        }
    // Still 0, so the refused inserts of 1 did not replace the row.
    EXPECT_EQ(db->query("SELECT v FROM t WHERE k = 'taken'").at(0).integer(0), 0);
}

/// orvanta-server in a child process on a free port; gives its pid and gateway URL.
std::pair<pid_t, std::string> spawn_server(const std::filesystem::path& data) {
    int out[2];
    if (pipe(out) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(ORVANTA_SERVER_BIN, ORVANTA_SERVER_BIN, "--port", "0", "--admin-port", "-1", "--data", data.c_str(), "--fast-hash",
              static_cast<char*>(nullptr));
        // Reached if execl fails. _exit leaves out the exit handlers and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    // The parent must give up its write end, or read would not see the end of the pipe when the
    // child dies without a line.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto at = line.find("http://");
    return {pid, at == std::string::npos ? "" : line.substr(at) + web::kGatewayPath};
}

TEST(GroupCommit, EveryAnsweredWriteSurvivesAKillOfTheServer) {
    TempDir dir;
    auto [pid, gateway] = spawn_server(dir.path() / "data");
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(gateway.empty()) << "the server did not say where it listens";
    // Guards answered, refused and lastRefusal while clients run; killed is atomic because the
    // loops read it without the lock.
    std::mutex mutex;
    std::vector<std::string> answered;
    std::atomic<bool> killed{false};
    int refused = 0;
    std::string lastRefusal;
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            AmfClient c(gateway);
            // Bounded by time, not by tries: on a slow build most tries may be told "Busy".
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            for (int i = 0; !killed && std::chrono::steady_clock::now() < deadline; ++i) {
                std::string name = "p" + std::to_string(t) + "_" + std::to_string(i);
                auto a = c.call("palvena/palvena_registration/user_registration",
                                rt::Record{{"userName", name}, {"pass", "x"}, {"type", "email"}});
                // A "Busy" answer (the hashing budget is full) stored nothing: a moment, then on.
                if (a.message() != "Successfully inserted") {
                    {
                        std::lock_guard lock(mutex);
                        ++refused;
                        lastRefusal = a.message();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                std::lock_guard lock(mutex);
                answered.push_back(name);
                // The size grows under the lock by one at a time, so exactly one client sees 300
                // and sends the kill.
                if (answered.size() == 300) {
                    ::kill(pid, SIGKILL);  // with other requests still in flight
                    killed = true;
                }
            }
        });
    for (auto& t : clients) t.join();
    // Without a kill here waitpid would wait for a server that is still running.
    if (!killed) ::kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child, so the database is read once the process is gone.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(killed) << "the server stopped answering before 300 writes (" << refused
                        << " refused, the last: '" << lastRefusal << "')";
    auto rows = sql_rows(dir.path() / "data" / "orvanta.db", "SELECT name FROM players");
    std::set<std::string> stored(rows.begin(), rows.end());
    // Checked one way: the database may hold more names, from writes committed whose answer the
    // kill cut off.
    for (const auto& name : answered) EXPECT_TRUE(stored.count(name)) << name << " was answered but is gone";
}

}  // namespace
