// orvanta-rooms: the room server the blackjack tables are dealt by.

#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

#include "rooms_server.hpp"
#include "runtime/log.hpp"

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
    roomserver::RoomsConfig c;
    std::string fixed_shoe, key_file;
    bool verbose = false;
    CLI::App cli{"orvanta-rooms: zones, the lobby room and blackjack table rooms for Orvanta."};
    cli.add_option("--host", c.host, "address to listen on")->capture_default_str();
    cli.add_option("--port", c.port, "room-protocol TCP port (0: any free port)")->capture_default_str();
    cli.add_option("--http-port", c.httpPort, "HTTP tunnel port (0: any free port, -1: none)")->capture_default_str();
    cli.add_option("--web-host", c.webHost, "web host to report settled hands to (http://host:port)");
    cli.add_option("--report-key-file", key_file, "file holding the key shared with the web host for hand reports");
    cli.add_option("--report-retry-max-ms", c.reports.maxDelayMs,
                   "longest wait between resends of a hand report the web host did not take")
        ->capture_default_str();
    cli.add_option("--hand-file", c.handFile,
                   "SQLite file keeping open hands, unsent hand reports and dead letters across restarts");
    cli.add_option("--report-server-errors", c.reports.maxServerErrors,
                   "server errors after which a hand report is set aside as a dead letter")
        ->capture_default_str();
    cli.add_option("--result-wait-ms", c.table.resultWaitMs,
                   "how long a result waits for the web host to book its hand before it is shown as pending")
        ->capture_default_str();
    cli.add_option("--login-ms", c.world.loginMs, "close a connection that has not logged in by then")
        ->capture_default_str();
    cli.add_option("--anonymous-per-address", c.world.anonymousPerAddress,
                   "connections not logged in that one address may hold")
        ->capture_default_str();
    cli.add_option("--zone", c.world.zone, "zone name")->capture_default_str();
    cli.add_option("--tables", c.world.tables, "table rooms made at start")->capture_default_str();
    cli.add_option("--max-tables", c.world.maxTables, "most table rooms this server holds")->capture_default_str();
    cli.add_option("--decks", c.table.decks, "decks in a shoe (1 to 8)")->capture_default_str();
    cli.add_option("--penetration", c.table.penetration, "share of the shoe dealt before a shuffle")
        ->capture_default_str();
    cli.add_option("--bet-window-ms", c.table.betWindowMs, "after a first bet, how long the others may bet")
        ->capture_default_str();
    cli.add_option("--turn-ms", c.table.turnMs, "how long a hand may wait for a decision")->capture_default_str();
    cli.add_option("--idle-ms", c.idleMs, "close a connection silent this long")->capture_default_str();
    cli.add_option("--max-connections", c.maxConnections, "connections held at once on each port; more are closed")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    cli.add_option("--fixed-shoe", fixed_shoe, "tests: cards dealt first, as \"suit:rank ...\"");
    cli.add_flag("-v,--verbose", verbose, "debug lines");
    CLI11_PARSE(cli, argc, argv);
    rt::log::setLevel(verbose ? rt::log::Level::Debug : rt::log::Level::Info);

    if (!fixed_shoe.empty()) {
        auto cards = bj::parse_cards(fixed_shoe);
        if (!cards) {
            std::cerr << "--fixed-shoe: expected cards as suit:rank (1-4:1-13)\n";
            return 2;
        }
        c.table.fixedShoe = *cards;
    }
    if (!key_file.empty()) {
        std::ifstream in(key_file);
        std::getline(in, c.reportKey);
        if (c.reportKey.size() < 16) {
            std::cerr << "--report-key-file: the key must be at least 16 characters\n";
            return 2;
        }
    } else if (!c.webHost.empty()) {
        std::cerr << "--web-host needs --report-key-file\n";
        return 2;
    }
    roomserver::RoomsServer server(c);
    if (auto err = server.start()) {
        std::cerr << *err << "\n";
        return 1;
    }
    std::cout << "orvanta-rooms on " << c.host << ":" << server.port();
    if (c.httpPort >= 0) std::cout << ", HTTP tunnel on port " << server.httpPort();
    std::cout << std::endl;
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    return 0;
}
