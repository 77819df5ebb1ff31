// The web host under load, in one run: levelUp and sign-in at 1 to 1,000 keep-alive clients
// (requests/s, p50, p99) on SQLite and, when ORVANTA_TEST_PG names a database, PostgreSQL; then
// 10,000 idle connections held while one client keeps calling, with the resident memory.
// Loopback only. Usage: server_bench [seconds-per-step=2]

#include <libpq-fe.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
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
#include <thread>

#include "amf/remoting.hpp"
#include "db.hpp"
#include "web_server.hpp"

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::string amf_call(const std::string& path, const rt::Record& r) {
    amf::Packet p;
    p.messages.push_back({path, "/1", rt::Value(rt::List{rt::Value(r)})});
    rt::Bytes b = amf::encode_packet(p, amf::ObjectEncoding::Amf3);
    return std::string(b.begin(), b.end());
}

http::request<http::string_body> post(const std::string& body, const std::string& cookie) {
    http::request<http::string_body> req{http::verb::post, web::kGatewayPath, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/x-amf");
    if (!cookie.empty()) req.set(http::field::cookie, cookie);
    req.body() = body;
    req.prepare_payload();
    return req;
}

/// Registers `name` over a plain blocking connection; gives the session cookie.
std::string register_player(int port, const std::string& name) {
    asio::io_context io;
    tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    http::write(s, post(amf_call("palvena/palvena_registration/user_registration",
                                 rt::Record{{"userName", name}, {"pass", "bench-pass"}, {"type", "email"}}),
                        ""));
    boost::beast::flat_buffer buf;
    http::response<http::string_body> res;
    http::read(s, buf, res);
    std::string cookie(res[http::field::set_cookie]);
    return cookie.substr(0, cookie.find(';'));
}

/// One keep-alive client calling in a loop until told to stop, timing every call.
class Caller : public std::enable_shared_from_this<Caller> {
public:
    Caller(asio::io_context& io, int port, http::request<http::string_body> req, const std::atomic<bool>& stop)
        : socket_(io), port_(port), req_(std::move(req)), stop_(stop) {}
    void start() {
        socket_.async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)},
                              [self = shared_from_this()](boost::system::error_code ec) {
                                  if (ec) return void(++self->failed);
                                  self->next();
                              });
    }
    std::vector<double> latencies;
    int failed = 0, refused = 0;

private:
    void next() {
        if (stop_) return;
        began_ = Clock::now();
        http::async_write(socket_, req_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
            if (ec) return void(++self->failed);
            self->res_ = {};
            http::async_read(self->socket_, self->buf_, self->res_,
                             [self](boost::system::error_code ec, std::size_t) {
                                 if (ec || self->res_.result() != http::status::ok) return void(++self->failed);
                                 // A refusal (a fault answer) is no served call: counted apart.
                                 if (self->res_.body().find("/onResult") == std::string::npos) {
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
    http::request<http::string_body> req_;
    const std::atomic<bool>& stop_;
    boost::beast::flat_buffer buf_;
    http::response<http::string_body> res_;
    Clock::time_point began_;
};

struct Figures {
    double perSecond = 0, p50 = 0, p99 = 0;
    int failed = 0, refused = 0;
};

/// Runs one request per client in a loop for `seconds`.
Figures load(int port, const std::vector<http::request<http::string_body>>& requests, double seconds) {
    asio::io_context io;
    std::atomic<bool> stop{false};
    std::vector<std::shared_ptr<Caller>> callers;
    for (const auto& r : requests) {
        callers.push_back(std::make_shared<Caller>(io, port, r, stop));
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
    f.perSecond = static_cast<double>(all.size()) / secs;
    f.p50 = all[all.size() / 2];
    f.p99 = all[static_cast<std::size_t>(0.99 * static_cast<double>(all.size() - 1))];
    return f;
}

long resident_kb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void print(const std::string& what, int clients, const Figures& f) {
    std::cout << "  " << std::left << std::setw(8) << what << std::right << std::setw(6) << clients << " clients "
              << std::setw(9) << static_cast<long>(f.perSecond) << " req/s   p50 " << std::fixed << std::setprecision(2)
              << std::setw(7) << f.p50 << " ms   p99 " << std::setw(7) << f.p99 << " ms"
              << (f.failed ? "   FAILED " + std::to_string(f.failed) : "")
              << (f.refused ? "   refused " + std::to_string(f.refused) : "") << std::endl;
}

/// Holds `n` idle connections to `port` from a child process (each process has its own
/// descriptor limit); gives the child's pid and the number it opened, or -1.
std::pair<pid_t, int> hold_idle(int port, int n, int& release_fd) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return {-1, 0};
    pid_t pid = fork();
    if (pid == 0) {
        // Only plain system calls from here: the parent has threads.
        // Our copies of the parent's ends go, or the release read would never see its end.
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

/// Holds `n` idle connections while one client calls levelUp; prints the cost.
void idle_step(web::WebServer& server, const http::request<http::string_body>& call, int n, double seconds) {
    long before = resident_kb();
    int release = -1;
    auto [pid, opened] = hold_idle(server.port(), n, release);
    if (pid < 0) return;
    // Let the server take them all in.
    for (int i = 0; i < 100 && server.connections() < static_cast<std::size_t>(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    long held = resident_kb();
    Figures f = load(server.port(), {call}, seconds);
    std::cout << "  " << server.connections() - 1 << " of " << n << " idle connections held: resident "
              << before / 1024 << " MB -> " << held / 1024 << " MB ("
              << (held - before) * 1024 / std::max(1, opened) << " bytes each)\n";
    print("levelUp", 1, f);
    close(release);
    waitpid(pid, nullptr, 0);
}

void run_backend(const std::string& name, web::WebConfig c, double seconds) {
    c.hashCost = web::HashCost::Minimal;  // sign-in here measures the server, not the hash
    c.idleTimeout = std::chrono::seconds(60);
    web::WebServer server(c);
    if (auto err = server.start()) {
        std::cerr << name << ": " << *err << "\n";
        return;
    }
    const int most = 1000;
    // One more player for the idle step, whose session the sign-in steps leave alone.
    std::vector<std::string> cookies(most + 1);
    {
        // Side by side, so that the registrations share commits.
        std::vector<std::thread> threads;
        for (int t = 0; t < 100; ++t)
            threads.emplace_back([&, t] {
                for (int i = t; i < most; i += 100)
                    cookies[static_cast<std::size_t>(i)] = register_player(server.port(), "bench" + std::to_string(i));
            });
        for (auto& t : threads) t.join();
        cookies[most] = register_player(server.port(), "bench-idle");
    }
    // levelUp grants only what play has earned: give every player plenty.
    web::open_storage(c)->exec("UPDATE xp_allowance SET amount = 1000000000");
    web::open_storage(c)->exec(
        "INSERT INTO xp_allowance (player_id, amount) SELECT id, 1000000000 FROM players "
        "WHERE id NOT IN (SELECT player_id FROM xp_allowance)");
    std::cout << name << " (full durability):\n";
    for (const char* what : {"levelUp", "sign-in"}) {
        for (int clients : {1, 8, 32, 128, 1000}) {
            std::vector<http::request<http::string_body>> reqs;
            for (int i = 0; i < clients; ++i) {
                std::string player = "bench" + std::to_string(i);
                std::string body =
                    std::string(what) == "levelUp"
                        ? amf_call("palvena/palvena_levelup/levelUp", rt::Record{{"userName", player}, {"xp", 1}})
                        : amf_call("palvena/palvena_login/login",
                                   rt::Record{{"userName", player}, {"pass", "bench-pass"}});
                reqs.push_back(post(body, cookies[static_cast<std::size_t>(i)]));
            }
            print(what, clients, load(server.port(), reqs, seconds));
        }
    }
    idle_step(server,
              post(amf_call("palvena/palvena_levelup/levelUp", rt::Record{{"userName", "bench-idle"}, {"xp", 1}}),
                   cookies[most]),
              10000, seconds);
    server.stop();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
    // The server's end of 10,000 idle connections, and 1,000 clients with theirs.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    auto dir = std::filesystem::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()));
    web::WebConfig c;
    c.dataDir = dir;
    c.assetsDir = dir;
    run_backend("SQLite", c, seconds);
    if (const char* pg = std::getenv("ORVANTA_TEST_PG"); pg && *pg) {
        // A schema of its own, dropped again at the end.
        std::string schema = "bench" + std::to_string(::getpid());
        PGconn* admin = PQconnectdb(pg);
        PQclear(PQexec(admin, ("CREATE SCHEMA " + schema).c_str()));
        c.postgres = std::string(pg) + " options='-csearch_path=" + schema + "'";
        run_backend("PostgreSQL", c, seconds);
        PQclear(PQexec(admin, ("DROP SCHEMA " + schema + " CASCADE").c_str()));
        PQfinish(admin);
    } else {
        std::cout << "PostgreSQL: set ORVANTA_TEST_PG to a database to measure it too\n";
    }
    std::filesystem::remove_all(dir);
    return 0;
}
