// orvanta-server: the game server and asset server the app talks to.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "payout_settings.hpp"
#include "runtime/install_paths.hpp"
#include "runtime/log.hpp"
#include "serve.hpp"
#include "server_log.hpp"
#include "server_settings.hpp"
#include "sqlite_backup.hpp"
#include "web_server.hpp"

namespace {
/// The first line of `file`, at least `min_size` characters; nullopt when it cannot be read.
std::optional<std::string> read_key(const std::string& file, std::size_t min_size) {
    std::ifstream in(file);
    std::string key;
    if (!std::getline(in, key) || key.size() < min_size) return std::nullopt;
    return key;
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"orvanta-server: game server (AMF gateway) and asset server"};
    web::WebConfig config;
    ops::CommonSettings common;
    std::string data = "orvanta-data", assets = rt::installed_or("lumvex_assets", ORVANTA_ASSETS_DIR);
    std::string social_key_file, rooms_key_file, public_url, backup_file;
    int stop_grace_default = static_cast<int>(config.stopGrace.count());
    common.stopGraceMs = stop_grace_default;
    bool fast_hash = false;
    int idle_ms = static_cast<int>(config.idleTimeout.count());
    ops::add_common_settings(cli, common, "orvanta-server", 9180);
    config.port = 8000;
    cli.add_option("--port", config.port, "port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(ops::port_number());
    cli.add_option("--host", config.host, "address to listen on")->capture_default_str()->check(ops::ip_address());
    cli.add_option("--data", data, "folder for the SQLite database")->required();
    cli.add_option("--postgres", config.postgres, "use PostgreSQL instead: a libpq connection string");
    cli.add_option("--assets", assets, "folder served under /lumvex_assets/")->capture_default_str()->check(CLI::ExistingDirectory);
    cli.add_option("--social-key-file", social_key_file, "file holding the key shared with the social network")
        ->check(CLI::ExistingFile);
    cli.add_option("--rooms-key-file", rooms_key_file,
                   "file holding the key the room server signs its hand reports with (none: no reports taken)")
        ->check(CLI::ExistingFile);
    cli.add_option("--public-url", public_url,
                   "the address players use; https://... marks the session cookie Secure (TLS ends in a proxy)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0
                           ? std::string()
                           : "'" + v + "' is not an http:// or https:// address";
            },
            "URL"));
    cli.add_option("--workers", config.workers, "threads that answer calls")->capture_default_str()->check(CLI::Range(1, 4096));
    cli.add_option("--max-connections", config.maxConnections, "connections held at once; more are answered 503")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    cli.add_option("--idle-ms", idle_ms, "close a kept-alive connection idle this long")
        ->capture_default_str()
        ->check(CLI::Range(100, 600000));
    cli.add_option("--trusted-proxy", config.trustedProxies,
                   "address of a reverse proxy whose X-Forwarded-For header names the client (repeatable; in the "
                   "settings file one address or a list)")
        ->check(ops::ip_address());
    cli.add_option("--seed-key-file", config.seedKeyFile,
                   "file of the key sealing the players' server seeds (default: seeds.key in --data, made once; "
                   "hosts sharing a database share it)");
    cli.add_option("--rotate-every", config.rotateEvery, "rounds a server seed deals before it is revealed and replaced")
        ->capture_default_str()
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000}));
    cli.add_flag("--fast-hash", fast_hash, "cheap password hashing (tests only)");
    // Blackjack's too: the room server's reports are bounded by what its blackjack may pay.
    const unsigned payout_games = ops::kBlackjackPayouts | ops::kAndarBaharPayouts | ops::kSolitairePayouts;
    ops::add_payout_settings(cli, config.payouts, payout_games);
    auto* backup = cli.add_subcommand("backup", "copy the SQLite database, while a server may run on it, into FILE");
    backup->add_option("FILE", backup_file, "the copy (a new file)")->required();
    CLI11_PARSE(cli, argc, argv);
    ops::use_server_log(common.verbose);
    for (const std::string& w : ops::payout_warnings(config.payouts, payout_games))
        rt::log::info(rt::log::event("payout_above_stakes", {{"detail", w}}));

    if (backup->parsed()) {
        if (!config.postgres.empty()) {
            std::cerr << "backup: the database is PostgreSQL; back it up with pg_dump\n";
            return 2;
        }
        try {
            web::backup_sqlite((std::filesystem::path(data) / "orvanta.db").string(), backup_file);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
        std::cout << "backed up to " << backup_file << std::endl;
        return 0;
    }

    config.dataDir = data;
    config.assetsDir = assets;
    config.hashCost = fast_hash ? web::HashCost::Minimal : web::HashCost::Interactive;
    config.secureCookie = public_url.rfind("https://", 0) == 0;
    config.stopGrace = std::chrono::milliseconds(common.stopGraceMs);
    config.idleTimeout = std::chrono::milliseconds(idle_ms);
    // No key, no social sign-ins: a key anyone could read out of a binary would sign anyone in.
    if (social_key_file.empty()) {
        rt::log::info("no --social-key-file: social sign-ins are refused");
    } else if (auto key = read_key(social_key_file, 1)) {
        config.socialKey = *key;
    } else {
        std::cerr << "--social-key-file: cannot read a key from " << social_key_file << "\n";
        return 2;
    }
    if (!rooms_key_file.empty()) {
        if (auto key = read_key(rooms_key_file, 16)) {
            config.roomsKey = *key;
        } else {
            std::cerr << "--rooms-key-file: cannot read a key of at least 16 characters from " << rooms_key_file << "\n";
            return 2;
        }
    }
    ops::block_stop_signals();  // before any thread starts: only the wait in serve_until_stopped takes them
    web::WebServer server(config);
    return ops::serve_until_stopped(server, common.admin,
                                    [&] { std::cout << "listening on " << server.baseUrl() << std::endl; });
}
