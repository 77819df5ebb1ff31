// Connected players per core and the round trip of a table action on the room server, over
// loopback. The server runs in a child process on its one thread; this process holds every
// player's connection on one Asio thread and sends table actions at a steady rate.
// Usage: rooms_bench [players=1000,10000] [actions-per-second=0] [seconds=5] [lobby-share=0]
//                    [server-cpus] [client-cpus]
// actions-per-second 0: rising rates, from 500 a second, until the server falls behind; says
// where the round trip's p99 passed 2 ms (saturation) and where answers fell behind.
// lobby-share: the part of the players who, as the app does, enter the lobby after the login and
// stay there (looking at the table list); the others take a seat at once.

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <deque>
#include <iostream>
#include <optional>
#include <sstream>

#include "amf/amf3.hpp"
#include "rooms/frame.hpp"
#include "rooms_server.hpp"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

/// Splits a player's input into frames and decodes only those small enough to be an ack. The
/// room lists each login brings are every real client's own work; decoded here for all of them
/// in one process, they made this side the bottleneck instead of the server.
class AckReader {
public:
    void feed(const std::uint8_t* data, std::size_t n) {
        if (pos_ == buf_.size()) {
            buf_.clear();
            pos_ = 0;
        }
        buf_.insert(buf_.end(), data, data + n);
    }
    std::optional<rt::Record> next() {
        for (;;) {
            if (buf_.size() - pos_ < 4) return std::nullopt;
            const std::uint8_t* p = buf_.data() + pos_;
            std::size_t n = (std::size_t(p[0]) << 24) | (std::size_t(p[1]) << 16) | (std::size_t(p[2]) << 8) | p[3];
            if (buf_.size() - pos_ < 4 + n) return std::nullopt;
            pos_ += 4 + n;
            if (n > kAckMax) continue;
            rt::Value v = amf::decode_amf3(rt::Bytes(p + 4, p + 4 + n));
            if (v.is_record()) return v.as_record();
        }
    }

private:
    static constexpr std::size_t kAckMax = 64;
    rt::Bytes buf_;
    std::size_t pos_ = 0;
};

struct Player {
    explicit Player(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    std::array<std::uint8_t, 16384> buf{};
    AckReader reader;
    std::deque<std::shared_ptr<rt::Bytes>> out;
    bool writing = false;
    int seq = 0;
    int acked = 0;
    std::map<int, Clock::time_point> sentAt;
    std::string name, table;
};

struct Load {
    asio::io_context io;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<double> rttUs;
    bool measuring = false;
    /// Acks that arrived before the end of the sending window: what the server kept up with.
    Clock::time_point windowEnd;
    std::size_t inWindow = 0;
    std::size_t errors = 0;

    void send(Player& p, rt::Record m) {
        m.set("seq", ++p.seq);
        p.sentAt[p.seq] = Clock::now();
        p.out.push_back(std::make_shared<rt::Bytes>(rooms::encode_frame(m)));
        write(p);
    }
    void write(Player& p) {
        if (p.writing || p.out.empty()) return;
        p.writing = true;
        asio::async_write(p.socket, asio::buffer(*p.out.front()), [this, &p](boost::system::error_code ec, std::size_t) {
            p.writing = false;
            if (ec) return void(++errors);
            p.out.pop_front();
            write(p);
        });
    }
    void read(Player& p) {
        p.socket.async_read_some(asio::buffer(p.buf), [this, &p](boost::system::error_code ec, std::size_t n) {
            if (ec) return void(++errors);
            p.reader.feed(p.buf.data(), n);
            while (auto m = p.reader.next()) {
                if (rt::to_text(m->get("ev")) != "ack") continue;
                int seq = rt::to_int(m->get("seq"));
                auto it = p.sentAt.find(seq);
                if (it != p.sentAt.end()) {
                    if (measuring) {
                        rttUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - it->second).count());
                        if (Clock::now() <= windowEnd) ++inWindow;
                    }
                    p.sentAt.erase(it);
                }
                p.acked = std::max(p.acked, seq);
            }
            read(p);
        });
    }
    /// Runs the loop until every player has had every request acknowledged (or `limit` passes).
    bool settle(double limitSeconds) {
        auto end = Clock::now() + std::chrono::duration<double>(limitSeconds);
        for (;;) {
            bool done = std::all_of(players.begin(), players.end(), [](auto& p) { return p->acked == p->seq; });
            if (done) return true;
            if (Clock::now() > end) return false;
            io.run_for(std::chrono::milliseconds(5));
        }
    }
};

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

long rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

/// The child: a room server with a table for every five players; reports its port, then, when
/// the parent closes the pipe, the CPU seconds and peak memory it used.
[[noreturn]] void serve(int players, int toParent, int fromParent) {
    roomserver::RoomsConfig c;
    c.port = 0;
    c.httpPort = -1;
    c.world.tables = players / 5 + 1;
    c.world.maxTables = players / 5 + 10;
    c.table.betWindowMs = 600000;
    c.table.turnMs = 600000;
    c.idleMs = 600000;
    roomserver::RoomsServer server(c);
    if (auto err = server.start()) {
        std::cerr << *err << "\n";
        _exit(1);
    }
    int port = server.port();
    (void)!write(toParent, &port, sizeof port);
    double cpu0 = cpu_seconds();
    char ignored;
    while (read(fromParent, &ignored, 1) > 0) {
    }
    double used[2] = {cpu_seconds() - cpu0, static_cast<double>(rss_kib())};
    (void)!write(toParent, used, sizeof used);
    server.stop();
    _exit(0);
}

struct Step {
    double answered = 0, p50Ms = 0, p99Ms = 0;
};

/// Sends actions at `rate` a second for `seconds`, a hit from one seated player after another.
Step steady_actions(Load& load, const std::vector<Player*>& atTables, double rate, double seconds) {
    load.rttUs.clear();
    load.inWindow = 0;
    load.measuring = true;
    auto start = Clock::now();
    load.windowEnd = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::size_t sent = 0;
    static std::size_t next = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        double due = std::chrono::duration<double>(Clock::now() - start).count() * rate;
        while (static_cast<double>(sent) < due) {
            Player& p = *atTables[next++ % atTables.size()];
            load.send(p, {{"op", "ext"}, {"cmd", "register_user_request"}, {"room", p.table},
                          {"params", rt::Record{{"request", "give extra card"}, {"my_bet", 100}}}});
            ++sent;
        }
        load.io.run_for(std::chrono::microseconds(200));
    }
    load.settle(10);
    load.measuring = false;
    Step s;
    s.answered = static_cast<double>(load.inWindow) / seconds;
    s.p50Ms = percentile(load.rttUs, 0.50) / 1000;
    s.p99Ms = percentile(load.rttUs, 0.99) / 1000;
    return s;
}

/// Pins this process to the CPUs of a list like "2" or "2-3".
void pin(const std::string& list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    auto dash = list.find('-');
    int from = std::stoi(list.substr(0, dash)), to = dash == std::string::npos ? from : std::stoi(list.substr(dash + 1));
    for (int c = from; c <= to; ++c) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void run(int players, double rate, double seconds, double lobbyShare, const std::string& serverCpus) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        close(up[0]);
        close(down[1]);
        if (!serverCpus.empty()) pin(serverCpus);
        serve(players, up[1], down[0]);
    }
    close(up[1]);
    close(down[0]);
    int port = 0;
    if (read(up[0], &port, sizeof port) != sizeof port) return;

    Load load;
    std::vector<Player*> atTables;
    auto t0 = Clock::now();
    for (int i = 0; i < players; ++i) {
        auto p = std::make_unique<Player>(load.io);
        p->socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
        p->socket.set_option(tcp::no_delay(true));
        p->name = "p" + std::to_string(i);
        load.read(*p);
        load.send(*p, {{"op", "login"}, {"zone", "BlackJack"}, {"user", p->name}, {"pass", ""}});
        // Spread the lobby's players evenly over the run, so the lobby fills as tables do.
        bool staysInLobby = std::floor((i + 1) * lobbyShare) > std::floor(i * lobbyShare);
        if (staysInLobby) {
            load.send(*p, {{"op", "join"}, {"room", "The Lobby"}});
        } else {
            int k = static_cast<int>(atTables.size());
            p->table = "T" + std::to_string(k / 5 + 1);
            load.send(*p, {{"op", "join"}, {"room", p->table}});
            load.send(*p, {{"op", "ext"}, {"cmd", "register_user_request"}, {"room", p->table},
                           {"params", rt::Record{{"request", "register my name"}, {"seat_no", k % 5}}}});
            atTables.push_back(p.get());
        }
        load.players.push_back(std::move(p));
        if (i % 500 == 499) load.io.poll();
    }
    bool seated = load.settle(120);
    auto runStart = t0;
    double joinSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Every table deals: each seat bets.
    for (Player* p : atTables)
        load.send(*p, {{"op", "ext"}, {"cmd", "register_user_request"}, {"room", p->table},
                       {"params", rt::Record{{"request", "this is my bet"}, {"my_bet", 100}}}});
    load.settle(60);

    // Steady actions: a hit from a player after player at `rate` a second, every player
    // connected; with no rate given, rising rates until the p99 passes 2 ms (saturation).
    std::vector<double> rates{rate};
    if (rate <= 0) {
        rates.clear();
        for (double r = 500; r <= 1e6; r *= 1.5) rates.push_back(r);
    }
    // The first rate whose p99 passes 2 ms, and the first the server cannot keep up with.
    double p99Past = 0;
    for (double r : rates) {
        auto step = steady_actions(load, atTables, r, seconds);
        std::cout << "  " << players << " players, " << static_cast<long>(r) << " actions/s asked, "
                  << static_cast<long>(step.answered) << "/s answered in time: round trip p50 " << step.p50Ms << " ms, p99 "
                  << step.p99Ms << " ms\n";
        if (rate > 0) break;
        if (step.p99Ms > 2 && p99Past == 0) p99Past = r;
        if (step.answered < 0.95 * r || step.p50Ms > 100) {
            std::cout << players << " players: p99 past 2 ms from " << static_cast<long>(p99Past)
                      << " actions/s; answers fall behind at " << static_cast<long>(r) << " actions/s\n";
            break;
        }
    }
    load.settle(10);
    close(down[1]);
    double used[2] = {0, 0};
    (void)!read(up[0], used, sizeof used);
    waitpid(child, nullptr, 0);

    std::cout << players << " players";
    if (lobbyShare > 0) std::cout << " (" << players - atTables.size() << " in the lobby)";
    std::cout << (seated ? "" : " (not all seated!)") << ": seated in " << joinSeconds
              << " s; server CPU " << used[0] << " s over the whole run ("
              << 100 * used[0] / std::chrono::duration<double>(Clock::now() - runStart).count()
              << "% of one core on average), peak memory "
              << used[1] / 1024 << " MiB; errors " << load.errors << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts{1000, 10000};
    if (argc > 1) {
        counts.clear();
        std::stringstream in(argv[1]);
        for (std::string n; std::getline(in, n, ',');) counts.push_back(std::stoi(n));
    }
    double rate = argc > 2 ? std::stod(argv[2]) : 0;
    double seconds = argc > 3 ? std::stod(argv[3]) : 5;
    double lobbyShare = argc > 4 ? std::clamp(std::stod(argv[4]), 0.0, 0.9) : 0.0;
    std::string serverCpus = argc > 5 ? argv[5] : "", clientCpus = argc > 6 ? argv[6] : "";
    std::signal(SIGPIPE, SIG_IGN);
    if (!clientCpus.empty()) pin(clientCpus);
    for (int n : counts) run(n, rate, seconds, lobbyShare, serverCpus);
    return 0;
}
