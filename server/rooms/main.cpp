// orvanta-rooms: the room server the blackjack tables are dealt by.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "payout_settings.hpp"
#include "rooms_server.hpp"
#include "runtime/log.hpp"
#include "serve.hpp"
#include "server_log.hpp"
#include "server_settings.hpp"

int main(int argc, char** argv) {
    roomserver::RoomsConfig c;
    std::string fixed_shoe, key_file;
    CLI::App cli{"orvanta-rooms: zones, the lobby room and blackjack table rooms for Orvanta."};
    ops::CommonSettings common;
    common.stopGraceMs = static_cast<int>(c.stopGraceMs);
    ops::add_common_settings(cli, common, "orvanta-rooms", 9181);
    cli.add_option("--host", c.host, "address to listen on")->capture_default_str()->check(ops::ip_address());
    cli.add_option("--port", c.port, "room-protocol TCP port (0: any free port)")
        ->capture_default_str()
        ->check(ops::port_number());
    cli.add_option("--http-port", c.httpPort, "HTTP tunnel port (0: any free port, -1: none)")
        ->capture_default_str()
        ->check(ops::port_number(true));
    cli.add_option("--web-host", c.webHost, "web host to report settled hands to (http://host:port)")
        ->check(ops::http_address());
    cli.add_option("--report-key-file", key_file, "file holding the key shared with the web host for hand reports")
        ->check(CLI::ExistingFile);
    cli.add_option("--report-retry-max-ms", c.reports.maxDelayMs,
                   "longest wait between resends of a hand report the web host did not take")
        ->capture_default_str()
        ->check(CLI::Range(500.0, 3600000.0));
    cli.add_option("--report-queue-hands", c.reports.maxHands,
                   "hand reports waiting for the web host past which the server says it is not ready (it keeps "
                   "every one)")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{10000000}));
    cli.add_option("--hand-file", c.handFile,
                   "SQLite file keeping open hands, unsent hand reports and dead letters across restarts");
    cli.add_option("--report-server-errors", c.reports.maxServerErrors,
                   "server errors after which a hand report is set aside as a dead letter")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    cli.add_option("--result-wait-ms", c.table.resultWaitMs,
                   "how long a result waits for the web host to book its hand before it is shown as pending")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 60000.0));
    cli.add_option("--login-ms", c.world.loginMs, "close a connection that has not logged in by then")
        ->capture_default_str()
        ->check(CLI::Range(100.0, 600000.0));
    cli.add_option("--anonymous-per-address", c.world.anonymousPerAddress,
                   "connections not logged in that one address may hold")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    cli.add_option("--zone", c.world.zone, "zone name")->capture_default_str();
    cli.add_option("--tables", c.world.tables, "table rooms made at start")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    cli.add_option("--max-tables", c.world.maxTables, "most table rooms this server holds")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    cli.add_option("--decks", c.table.decks, "decks in a shoe")->capture_default_str()->check(CLI::Range(1, 8));
    cli.add_option("--penetration", c.table.penetration, "share of the shoe dealt before a shuffle")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 0.95));
    cli.add_option("--bet-window-ms", c.table.betWindowMs, "after a first bet, how long the others may bet")
        ->capture_default_str()
        ->check(CLI::Range(100.0, 600000.0));
    cli.add_option("--turn-ms", c.table.turnMs, "how long a hand may wait for a decision")
        ->capture_default_str()
        ->check(CLI::Range(1000.0, 3600000.0));
    cli.add_option("--idle-ms", c.idleMs, "close a connection silent this long")
        ->capture_default_str()
        ->check(CLI::Range(1000.0, 3600000.0));
    cli.add_option("--max-connections", c.maxConnections, "connections held at once on each port; more are closed")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    cli.add_option("--fixed-shoe", fixed_shoe, "tests: cards dealt first, as \"suit:rank ...\"");
    rules::Payouts payouts;
    ops::add_payout_settings(cli, payouts, ops::kBlackjackPayouts);
    CLI11_PARSE(cli, argc, argv);
    if (c.world.tables > c.world.maxTables) {
        std::cerr << "--tables: " << c.world.tables << " is more than --max-tables (" << c.world.maxTables << ")\n";
        return 2;
    }
    ops::use_server_log(common.verbose);
    c.stopGraceMs = common.stopGraceMs;
    c.table.payouts = payouts.blackjack;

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
    ops::block_stop_signals();  // before any thread starts: only the wait in serve_until_stopped takes them
    roomserver::RoomsServer server(c);
    return ops::serve_until_stopped(server, common.admin, [&] {
        std::cout << "orvanta-rooms on " << c.host << ":" << server.port();
        if (c.httpPort >= 0) std::cout << ", HTTP tunnel on port " << server.httpPort();
        std::cout << std::endl;
    });
}
