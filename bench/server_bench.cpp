// The web host under load, measured from outside: the real orvanta-server runs in a process of
// its own pinned to one set of CPUs, the clients here on another, every figure repeated (min /
// median / max of requests/s, median p99, and the server's CPU time a request, its PostgreSQL
// backends' included and pinned beside it). Sign-in uses the real password hash. A growth step
// runs the same bet, piles report and leaderboard at each size of history, so that a cost that
// grows with it shows. SQLite, and PostgreSQL when ORVANTA_TEST_PG names a database.
// Loopback only.

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "amf/remoting.hpp"
#include "db.hpp"
#include "gateway.hpp"
#include "player_name.hpp"
#include "security.hpp"
#include "support/child_process.hpp"
#include "web_server.hpp"

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Request = http::request<http::string_body>;

const char* kHashName = "argon2id t=2 m=19 MiB (the real one)";
constexpr int kPlayers = 1000;

struct Options {
    std::string serverBin = ORVANTA_SERVER_BIN;
    std::string serverCpus = "0-3", clientCpus = "4-7";
    double seconds = 2;
    int repeats = 3;
    std::vector<long> history{0, 1000000, 10000000};
    std::vector<std::string> dropIndexes;
    bool postgresOnly = false, sqliteOnly = false;
    /// The steps to run: levelUp, sign-in, idle, growth (empty: all).
    std::vector<std::string> only;
    bool runs(const std::string& step) const {
        return only.empty() || std::find(only.begin(), only.end(), step) != only.end();
    }
};

cpu_set_t cpu_list(const std::string& list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) {
        auto dash = part.find('-');
        int from = std::stoi(part.substr(0, dash)),
            to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
        for (int c = from; c <= to; ++c) CPU_SET(c, &set);
    }
    return set;
}

/// CPU seconds a process (all its threads) or one thread has used so far, from its stat file
/// ("/proc/PID/stat", "/proc/PID/task/TID/stat"); 0 once it is gone.
double cpu_seconds_of(const std::string& statFile) {
    std::ifstream stat(statFile);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty()) return 0;
    // After the name in parentheses: fields 3.. ; utime and stime are fields 14 and 15.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int n = 3; rest >> field && n <= 15; ++n) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double process_cpu_seconds(long pid) { return cpu_seconds_of("/proc/" + std::to_string(pid) + "/stat"); }

/// The PostgreSQL server processes serving one web host's connections (found by the
/// application name the host connects with): pinned to the host's CPUs, so that "one core"
/// holds the database's work too, and counted in its CPU time a request.
class PostgresBackends {
public:
    PostgresBackends(const std::string& conninfo, std::string application, cpu_set_t cpus)
        : admin_(PQconnectdb(conninfo.c_str())), application_(std::move(application)), cpus_(cpus) {}
    ~PostgresBackends() { PQfinish(admin_); }
    PostgresBackends(const PostgresBackends&) = delete;
    PostgresBackends& operator=(const PostgresBackends&) = delete;

    /// Pins the backends there are now (the host opens its pool as calls need it).
    void pin() {
        for (long pid : pids()) sched_setaffinity(static_cast<pid_t>(pid), sizeof cpus_, &cpus_);
    }
    double cpuSeconds() {
        double sum = 0;
        for (long pid : pids()) sum += process_cpu_seconds(pid);
        return sum;
    }

private:
    std::vector<long> pids() {
        std::vector<long> out;
        const char* values[] = {application_.c_str()};
        PGresult* r = PQexecParams(admin_, "SELECT pid FROM pg_stat_activity WHERE application_name = $1", 1, nullptr,
                                   values, nullptr, nullptr, 0);
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            out.push_back(std::stol(PQgetvalue(r, i, 0)));
        PQclear(r);
        return out;
    }

    PGconn* admin_;
    std::string application_;
    cpu_set_t cpus_;
};

// --- the server, in a process of its own -------------------------------------------------

/// The real server, pinned to its CPUs (a child takes the affinity of the thread that forks it).
class ServerProcess {
public:
    /// `postgres`: the conninfo the host's storage uses, when it is PostgreSQL.
    ServerProcess(const Options& o, const std::vector<std::string>& storageArgs, const std::filesystem::path& log,
                  const std::string& postgres = "") {
        std::vector<std::string> args{o.serverBin, "--port", "0", "--assets", log.parent_path().string(),
                                      "--trusted-proxy", "127.0.0.1",
                                      // Off the shared admin port: benches may run side by side.
                                      "--admin-port", "0"};
        args.insert(args.end(), storageArgs.begin(), storageArgs.end());
        cpu_set_t mine, cpus = cpu_list(o.serverCpus);
        if (!postgres.empty()) {
            std::string application = "orvanta_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++started_);
            args.insert(args.end(), {"--postgres", postgres + " application_name=" + application});
            backends_ = std::make_unique<PostgresBackends>(postgres, application, cpus);
        }
        sched_getaffinity(0, sizeof mine, &mine);
        sched_setaffinity(0, sizeof cpus, &cpus);
        child_ = std::make_unique<ChildProcess>(args, log);
        sched_setaffinity(0, sizeof mine, &mine);
        port_ = child_->portAfter("listening on");
        if (port_ == 0) throw std::runtime_error("the server did not start: " + child_->stderrText());
    }
    ~ServerProcess() {
        child_->signal(SIGTERM);
        child_->wait();
    }
    int port() const { return port_; }
    /// CPU seconds the server has used (all its threads) so far, with its PostgreSQL backends'.
    double cpuSeconds() const { return process_cpu_seconds(child_->pid()) + storageCpuSeconds(); }
    /// The part of cpuSeconds() its PostgreSQL backends used (0 for SQLite, which is inside).
    double storageCpuSeconds() const { return backends_ ? backends_->cpuSeconds() : 0; }
    /// The part the SQLite writer thread used: every write transaction runs on it, so its time
    /// a request is what bounds writes however many cores there are.
    double writerCpuSeconds() const {
        const std::filesystem::path tasks = "/proc/" + std::to_string(child_->pid()) + "/task";
        std::error_code ec;
        for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream comm(t.path() / "comm");
            std::string name;
            if (std::getline(comm, name) && name == "db-writer") return cpu_seconds_of((t.path() / "stat").string());
        }
        return 0;
    }
    /// Pins the database's processes serving this host beside it (nothing for SQLite).
    void pinStorage() const {
        if (backends_) backends_->pin();
    }
    long residentKb() const {
        std::ifstream in("/proc/" + std::to_string(child_->pid()) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0;
    }

private:
    static inline int started_ = 0;
    std::unique_ptr<ChildProcess> child_;
    std::unique_ptr<PostgresBackends> backends_;
    int port_ = 0;
};

// --- clients -----------------------------------------------------------------------------

std::string amf_call(const std::string& path, const rt::Record& r) {
    amf::Packet p;
    p.messages.push_back({path, "/1", rt::Value(rt::List{rt::Value(r)})});
    rt::Bytes b = amf::encode_packet(p, amf::ObjectEncoding::Amf3);
    return std::string(b.begin(), b.end());
}

Request post(const std::string& body, const std::string& cookie) {
    Request req{http::verb::post, web::kGatewayPath, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/x-amf");
    if (!cookie.empty()) req.set(http::field::cookie, cookie);
    req.body() = body;
    req.prepare_payload();
    return req;
}

/// One keep-alive client calling in a loop until told to stop, timing every call.
class Caller : public std::enable_shared_from_this<Caller> {
public:
    /// `served`: what an answer must hold to count as a served call.
    Caller(asio::io_context& io, int port, Request req, const std::atomic<bool>& stop, const std::string& served)
        : socket_(io), port_(port), req_(std::move(req)), stop_(stop), served_(served) {}
    void start() {
        socket_.async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)},
                              [self = shared_from_this()](boost::system::error_code ec) {
                                  if (ec) return void(++self->failed);
                                  self->next();
                              });
    }
    std::vector<double> latencies;
    int failed = 0, refused = 0;
    std::string lastBody;

private:
    void next() {
        if (stop_) return;
        began_ = Clock::now();
        http::async_write(socket_, req_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
            if (ec) return void(++self->failed);
            self->res_ = {};
            http::async_read(self->socket_, self->buf_, self->res_, [self](boost::system::error_code ec, std::size_t) {
                if (ec || self->res_.result() != http::status::ok) return void(++self->failed);
                // A refusal (a fault, or an answer that is not the served one) is counted apart.
                if (self->res_.body().find(self->served_) == std::string::npos) {
                    ++self->refused;
                    return self->next();
                }
                self->latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - self->began_).count());
                self->next();
            });
        });
    }
    tcp::socket socket_;
    int port_;
    Request req_;
    const std::atomic<bool>& stop_;
    std::string served_;
    boost::beast::flat_buffer buf_;
    http::response<http::string_body> res_;
    Clock::time_point began_;
};

struct Figures {
    double perSecond = 0, p99 = 0;
    long answered = 0;
    int failed = 0, refused = 0;
};

/// Runs one request per client in a loop for `seconds`.
Figures load(int port, const std::vector<Request>& requests, double seconds, const std::string& served) {
    asio::io_context io;
    std::atomic<bool> stop{false};
    std::vector<std::shared_ptr<Caller>> callers;
    for (const auto& r : requests) {
        callers.push_back(std::make_shared<Caller>(io, port, r, stop, served));
        callers.back()->start();
    }
    auto began = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { io.run(); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double secs = std::chrono::duration<double>(Clock::now() - began).count();
    std::vector<double> all;
    Figures f;
    for (auto& c : callers) {
        all.insert(all.end(), c->latencies.begin(), c->latencies.end());
        f.failed += c->failed;
        f.refused += c->refused;
    }
    if (all.empty()) return f;
    std::sort(all.begin(), all.end());
    f.answered = static_cast<long>(all.size());
    f.perSecond = static_cast<double>(all.size()) / secs;
    f.p99 = all[static_cast<std::size_t>(0.99 * static_cast<double>(all.size() - 1))];
    return f;
}

/// `load` `repeats` times; prints min / median / max, and the server's CPU time per answered
/// request over all runs (a figure a loaded machine disturbs far less than requests/s: it
/// counts work, not waiting).
void measure(const std::string& what, const ServerProcess& server, const std::vector<Request>& reqs, const Options& o,
             const std::string& served = "/onResult") {
    std::vector<Figures> runs;
    // A short warm-up opens the host's database connections, which are then pinned beside it.
    load(server.port(), reqs, std::min(0.3, o.seconds), served);
    server.pinStorage();
    const double cpuBefore = server.cpuSeconds(), storageBefore = server.storageCpuSeconds(),
                 writerBefore = server.writerCpuSeconds();
    long answered = 0;
    for (int i = 0; i < o.repeats; ++i) {
        runs.push_back(load(server.port(), reqs, o.seconds, served));
        answered += runs.back().answered;
    }
    const double cpu = server.cpuSeconds() - cpuBefore, storage = server.storageCpuSeconds() - storageBefore,
                 writer = server.writerCpuSeconds() - writerBefore;
    const double per = static_cast<double>(std::max(1L, answered));
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.perSecond < b.perSecond; });
    const Figures& mid = runs[runs.size() / 2];
    int failed = 0, refused = 0;
    for (const auto& r : runs) failed += r.failed, refused += r.refused;
    std::cout << "  " << std::left << std::setw(12) << what << std::right << std::setw(5) << reqs.size() << " clients"
              << "   req/s min " << std::setw(7) << static_cast<long>(runs.front().perSecond) << " median "
              << std::setw(7) << static_cast<long>(mid.perSecond) << " max " << std::setw(7)
              << static_cast<long>(runs.back().perSecond) << "   p99 " << std::fixed << std::setprecision(2)
              << std::setw(8) << mid.p99 << " ms" << (failed ? "   FAILED " + std::to_string(failed) : "")
              << (refused ? "   refused " + std::to_string(refused) : "") << "   server CPU " << std::setw(6)
              << std::setprecision(0) << cpu * 1e6 / per << " us/req"
              << (storage > 0 ? " (database " + std::to_string(static_cast<long>(storage * 1e6 / per)) + ")" : "")
              << (writer > 0 ? " (writer thread " + std::to_string(static_cast<long>(writer * 1e6 / per)) + ")" : "")
              << std::endl;
}

// --- storage -----------------------------------------------------------------------------

/// Writes straight to the storage while no server runs: players with real password hashes and
/// open sessions, and the history of the growth step.
class Seeder {
public:
    Seeder(const web::WebConfig& c, bool postgres)
        : db_(web::open_storage(c)), postgres_(postgres), file_(c.dataDir / "orvanta.db") {}

    /// kPlayers players "bench<i>", each with a session; gives their cookies.
    std::vector<std::string> players() {
        std::string hash = web::hash_password("bench-pass", web::HashCost::Interactive);
        std::vector<std::string> cookies;
        db_->transaction([&] {
            for (int i = 0; i < kPlayers; ++i) {
                std::string name = "bench" + std::to_string(i), token = web::new_token();
                auto id = db_->query(
                                 "INSERT INTO players (name, name_key, pass_hash, coins, promo_given, created_at) "
                                 "VALUES (?, ?, ?, 1000000000, 1, 0) RETURNING id",
                                 {name, web::name_key(name), hash})
                              .at(0)
                              .integer(0);
                db_->exec("INSERT INTO sessions (token_hash, player_id, expires_at) VALUES (?, ?, ?)",
                          {web::token_digest(token), id, std::int64_t{4000000000}});
                // levelUp grants only what play has earned: plenty.
                db_->exec("INSERT INTO xp_allowance (player_id, amount) VALUES (?, 1000000000000)", {id});
                cookies.push_back(std::string(web::kSessionCookie) + "=" + token);
            }
        });
        return cookies;
    }

    /// Settled history up to `rounds` rounds (each with a piles report) and rounds/10 more
    /// players, spread over the bench players.
    void growTo(long rounds) {
        auto count = [&](const char* table) {
            return db_->query(std::string("SELECT COUNT(*) FROM ") + table).at(0).integer(0);
        };
        long have = count("piles");
        if (rounds <= have) return;
        std::string series = postgres_ ? "generate_series(?::bigint, ?::bigint) AS c(x)" : "c";
        std::string with =
            postgres_ ? "" : "WITH RECURSIVE c(x) AS (SELECT ? UNION ALL SELECT x + 1 FROM c WHERE x < ?) ";
        std::vector<web::Param> range{std::int64_t{have + 1}, std::int64_t{rounds}};
        db_->exec(with +
                      "INSERT INTO rounds (id, player_id, game, bet, state, detail, created_at) "
                      "SELECT 'old-' || x, 1 + x % " +
                      std::to_string(kPlayers) + ", 'solitaire_1_card', 1, 'complete', 'moves 100', 0 FROM " + series,
                  range);
        db_->exec(with +
                      "INSERT INTO piles (round_id, foundations, open_card, moves, time_left, at) "
                      "SELECT 'old-' || x, '1,2,3,4', 1, 10, 300, 0 FROM " +
                      series,
                  range);
        std::vector<web::Param> people{std::int64_t{have / 10 + 1}, std::int64_t{rounds / 10}};
        db_->exec(with +
                      "INSERT INTO players (name, name_key, coins, created_at) "
                      "SELECT 'old' || x, 'old' || x, x % 1000000, 0 FROM " +
                      series,
                  people);
        if (postgres_) db_->exec("ANALYZE");
        if (!postgres_) checkpoint();
    }

    void dropIndexes(const std::vector<std::string>& names) {
        for (const auto& n : names) db_->exec("DROP INDEX IF EXISTS " + n);
    }

private:
    /// Copies the history's write-ahead log into the database and empties it, as the server's
    /// own checkpoints keep it while history grows a little at a time: one transaction of ten
    /// million rows leaves a log of gigabytes, which every read would search through.
    void checkpoint() {
        sqlite3* db = nullptr;
        if (sqlite3_open(file_.c_str(), &db) == SQLITE_OK)
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::unique_ptr<web::Db> db_;
    bool postgres_;
    std::filesystem::path file_;
};

// --- steps -------------------------------------------------------------------------------

std::vector<Request> requests(int clients, const std::vector<std::string>& cookies,
                              const std::function<std::string(const std::string& player)>& body) {
    std::vector<Request> out;
    for (int i = 0; i < clients; ++i)
        out.push_back(post(body("bench" + std::to_string(i)), cookies[static_cast<std::size_t>(i)]));
    return out;
}

/// Opens a solitaire round for each of the first `clients` players; gives their round ids.
std::vector<std::string> open_rounds(int port, int clients, const std::vector<std::string>& cookies) {
    std::vector<std::string> ids;
    asio::io_context io;
    tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    for (int i = 0; i < clients; ++i) {
        http::write(
            s, post(amf_call("palvena/palvena_game_play/gamePlay", rt::Record{{"name", "bench" + std::to_string(i)},
                                                                              {"bet_money", 1},
                                                                              {"game_id", "solitaire_1_card"}}),
                    cookies[static_cast<std::size_t>(i)]));
        boost::beast::flat_buffer buf;
        http::response<http::string_body> res;
        http::read(s, buf, res);
        const std::string& b = res.body();
        auto at = b.find("sol-"), end = at == std::string::npos ? at : at + 4;
        while (end < b.size() && std::isxdigit(static_cast<unsigned char>(b[end]))) ++end;
        ids.push_back(at == std::string::npos ? "" : b.substr(at, end - at));
    }
    return ids;
}

std::string levelUp(const std::string& p) {
    return amf_call("palvena/palvena_levelup/levelUp", rt::Record{{"userName", p}, {"xp", 1}});
}

/// The bet, piles report and leaderboard at 32 clients.
void growth_step(const ServerProcess& server, const std::vector<std::string>& cookies, const Options& o) {
    const int port = server.port();
    const int clients = 32;
    measure("bet", server,
            requests(clients, cookies,
                     [](const std::string& p) {
                         return amf_call("palvena/palvena_game_play/gamePlay",
                                         rt::Record{{"name", p}, {"bet_money", 1}, {"game_id", "solitaire_1_card"}});
                     }),
            o);
    // A round takes one report a card: past 52 the answer is "Piles Not Updated", reached by the
    // same lookups without the insert.
    std::vector<std::string> rounds = open_rounds(port, clients, cookies);
    int i = 0;
    measure("piles", server,
            requests(clients, cookies,
                     [&](const std::string& p) {
                         return amf_call("palvena/palvena_piles_update/pilesUpdate",
                                         rt::Record{{"name", p},
                                                    {"roundId", rounds[static_cast<std::size_t>(i++)]},
                                                    {"foundation1", "1"},
                                                    {"openCard", 1},
                                                    {"moves", 1},
                                                    {"time", 300}});
                     }),
            o);
    measure(
        "leaderBoard", server,
        requests(clients, cookies,
                 [](const std::string&) { return amf_call("palvena/palvena_leaderBoard/leaderBoard", rt::Record{}); }),
        o);
}

/// Holds `n` idle connections to `port` from a child process (each process has its own
/// descriptor limit); gives the child's pid and the number it opened, or -1.
std::pair<pid_t, int> hold_idle(int port, int n, int& release_fd) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return {-1, 0};
    pid_t pid = fork();
    if (pid == 0) {
        // Only plain system calls from here: the parent has threads.
        close(ready[0]);
        close(release[1]);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int opened = 0;
        for (; opened < n; ++opened) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) break;
        }
        if (::write(ready[1], &opened, sizeof opened) != sizeof opened) _exit(1);
        char c;
        while (::read(release[0], &c, 1) < 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    int opened = -1;
    if (::read(ready[0], &opened, sizeof opened) != sizeof opened) opened = -1;
    close(ready[0]);
    release_fd = release[1];
    return {pid, opened};
}

void idle_step(const ServerProcess& server, const std::vector<std::string>& cookies, const Options& o) {
    const int n = 10000;
    long before = server.residentKb();
    int release = -1;
    auto [pid, opened] = hold_idle(server.port(), n, release);
    if (pid < 0) return;
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let the server take them in
    long held = server.residentKb();
    std::cout << "  " << opened << " idle connections held: server resident " << before / 1024 << " MB -> "
              << held / 1024 << " MB (" << (held - before) * 1024 / std::max(1, opened) << " bytes each)\n";
    measure("levelUp", server, requests(1, cookies, levelUp), o);
    close(release);
    waitpid(pid, nullptr, 0);
}

void run_backend(const std::string& name, const web::WebConfig& c, const std::vector<std::string>& storageArgs,
                 const Options& o, const std::filesystem::path& dir) {
    Seeder seeder(c, !c.postgres.empty());
    std::vector<std::string> cookies = seeder.players();
    seeder.dropIndexes(o.dropIndexes);
    std::cout << name << " (full durability):" << std::endl;
    {
        ServerProcess server(o, storageArgs, dir / "server.log", c.postgres);
        for (int clients : {1, 32, 1000})
            if (o.runs("levelUp")) measure("levelUp", server, requests(clients, cookies, levelUp), o);
        for (int clients : {1, 32, 1000})
            if (o.runs("sign-in")) {
                // Each client behind the trusted proxy with an address of its own, as players
                // are: from one address the per-address hashing budget would answer most "Busy".
                std::vector<Request> reqs = requests(clients, cookies, [](const std::string& p) {
                    return amf_call("palvena/palvena_login/login", rt::Record{{"userName", p}, {"pass", "bench-pass"}});
                });
                for (std::size_t i = 0; i < reqs.size(); ++i)
                    reqs[i].set("X-Forwarded-For", "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
                // Only a sign-in that got in counts ("Too Many Attempts" is an answer too).
                measure("sign-in", server, reqs, o, "User name and password correct");
            }
        if (o.runs("idle")) idle_step(server, cookies, o);
    }
    for (long rounds : o.runs("growth") ? o.history : std::vector<long>{}) {
        auto began = Clock::now();
        seeder.growTo(rounds);
        seeder.dropIndexes(o.dropIndexes);
        std::cout << " history of " << rounds << " rounds, " << rounds << " piles reports, " << rounds / 10
                  << " more players (written in "
                  << static_cast<long>(std::chrono::duration<double>(Clock::now() - began).count())
                  << " s):" << std::endl;
        ServerProcess server(o, storageArgs, dir / "server.log", c.postgres);
        growth_step(server, cookies, o);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"server_bench: the web host under load, out of process and pinned"};
    cli.add_option("--server", o.serverBin, "the orvanta-server to run")->capture_default_str();
    cli.add_option("--server-cpus", o.serverCpus, "CPUs the server is pinned to")->capture_default_str();
    cli.add_option("--client-cpus", o.clientCpus, "CPUs the clients are pinned to")->capture_default_str();
    cli.add_option("--seconds", o.seconds, "seconds each measurement runs")->capture_default_str();
    cli.add_option("--repeats", o.repeats, "measurements of each figure")->capture_default_str();
    cli.add_option("--history", o.history, "sizes of history for the growth step")->delimiter(',');
    cli.add_option("--drop-indexes", o.dropIndexes, "indexes to drop after writing (to measure a server without them)")
        ->delimiter(',');
    cli.add_option("--only", o.only, "steps to run: levelUp, sign-in, idle, growth (default: all)")->delimiter(',');
    cli.add_flag("--sqlite-only", o.sqliteOnly, "leave PostgreSQL out");
    cli.add_flag("--postgres-only", o.postgresOnly, "leave SQLite out");
    CLI11_PARSE(cli, argc, argv);
    // The server's end of 10,000 idle connections, and 1,000 clients with theirs.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    cpu_set_t clients = cpu_list(o.clientCpus);
    sched_setaffinity(0, sizeof clients, &clients);
    std::cout << "server_bench: " << o.serverBin << " pinned to CPUs " << o.serverCpus << ", clients on "
              << o.clientCpus << "; " << o.repeats << " runs of " << o.seconds << " s for each figure; password hash "
              << kHashName << "; " << kPlayers << " players" << std::endl;
    auto dir = std::filesystem::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    if (!o.postgresOnly) {
        web::WebConfig c;
        c.dataDir = dir / "sqlite";
        run_backend("SQLite", c, {"--data", c.dataDir.string()}, o, dir);
    }
    const char* pg = std::getenv("ORVANTA_TEST_PG");
    if (pg && *pg && !o.sqliteOnly) {
        // A schema of its own, dropped again at the end.
        std::string schema = "bench" + std::to_string(::getpid());
        PGconn* admin = PQconnectdb(pg);
        PQclear(PQexec(admin, ("CREATE SCHEMA " + schema).c_str()));
        web::WebConfig c;
        c.postgres = std::string(pg) + " options='-csearch_path=" + schema + "'";
        run_backend("PostgreSQL", c, {"--data", (dir / "unused").string()}, o, dir);
        PQclear(PQexec(admin, ("DROP SCHEMA " + schema + " CASCADE").c_str()));
        PQfinish(admin);
    } else if (!o.sqliteOnly) {
        std::cout << "PostgreSQL: set ORVANTA_TEST_PG to a database to measure it too\n";
    }
    std::filesystem::remove_all(dir);
    return 0;
}
