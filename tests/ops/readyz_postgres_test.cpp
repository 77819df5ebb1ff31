// /readyz follows the database: unready while PostgreSQL is down, ready again once it is back.
// The test runs a PostgreSQL cluster of its own (in a temporary folder, on a free loopback
// port), never the machine's shared one.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/admin_probe.hpp"
#include "support/amf_client.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kPgBin = "/usr/lib/postgresql/15/bin";

int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t len = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    ::close(fd);
    return ntohs(at.sin_port);
}

/// A private cluster. PostgreSQL refuses to run as root, so as root it runs as "postgres".
class PrivateCluster {
public:
    explicit PrivateCluster(const fs::path& root) : data_(root / "pg"), port_(free_port()) {
        asRoot_ = ::geteuid() == 0;
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directories(data_);
        if (asRoot_) run("chown postgres " + data_.string() + " " + root.string());
        ok_ = run(tool("initdb") + " -D " + data_.string() + " -A trust -U orvanta --no-sync -E UTF8 >/dev/null");
        ok_ = ok_ && start();
    }
    ~PrivateCluster() { run(tool("pg_ctl") + " -D " + data_.string() + " -m immediate -w stop >/dev/null 2>&1"); }
    bool ok() const { return ok_; }
    bool start() {
        return run(tool("pg_ctl") + " -D " + data_.string() + " -l " + (data_ / "log").string() + " -o '-p " +
                   std::to_string(port_) + " -c listen_addresses=127.0.0.1 -k " + data_.string() + "' -w start >/dev/null");
    }
    bool stop() { return run(tool("pg_ctl") + " -D " + data_.string() + " -m fast -w stop >/dev/null"); }
    std::string conninfo() const {
        return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=postgres user=orvanta connect_timeout=3";
    }

private:
    std::string tool(const char* name) const {
        std::string t = (kPgBin / name).string();
        return asRoot_ ? "runuser -u postgres -- " + t : t;
    }
    static bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

    fs::path data_;
    int port_;
    bool asRoot_ = false;
    bool ok_ = false;
};

/// Polls /readyz until it answers `status` or `limit` passes; gives the last answer.
AdminAnswer ready_becomes(int admin, int status, std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    AdminAnswer a;
    do {
        a = admin_get(admin, "/readyz");
        if (a.status == status) break;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return a;
}

TEST(Readiness, UnreadyWhilePostgresIsDownReadyWhenItIsBack) {
    if (!fs::exists(kPgBin / "initdb")) GTEST_SKIP() << "no PostgreSQL 15 server programs";
    TempDir dir;
    PrivateCluster pg(dir.path());
    ASSERT_TRUE(pg.ok()) << "could not start a private PostgreSQL cluster";
    ChildProcess server({ORVANTA_SERVER_BIN, "--port", "0", "--admin-port", "0", "--fast-hash", "--data",
                         (dir.path() / "d").string(), "--postgres", pg.conninfo()},
                        dir.path() / "stderr");
    int port = server.portAfter("listening on"), admin = server.portAfter("admin on");
    ASSERT_GT(admin, 0) << server.stderrText();
    std::string gateway = "http://127.0.0.1:" + std::to_string(port) + web::kGatewayPath;
    auto sign_up = [&](const std::string& name) {
        AmfClient c(gateway);
        return c.call("palvena/palvena_registration/user_registration",
                      rt::Record{{"userName", name}, {"pass", "pw"}, {"type", "email"}})
            .message();
    };
    EXPECT_EQ(ready_becomes(admin, 200, 5s).status, 200);
    EXPECT_EQ(sign_up("before"), "Successfully inserted");

    ASSERT_TRUE(pg.stop());
    auto down = ready_becomes(admin, 503, 15s);
    EXPECT_EQ(down.status, 503);
    EXPECT_NE(down.body.find("storage unreachable"), std::string::npos) << down.body;
    EXPECT_EQ(admin_get(admin, "/healthz").status, 200) << "the process itself is still up";

    ASSERT_TRUE(pg.start());
    auto back = ready_becomes(admin, 200, 30s);
    EXPECT_EQ(back.status, 200) << back.body;
    EXPECT_EQ(sign_up("after"), "Successfully inserted");
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
}

}  // namespace
