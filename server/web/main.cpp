// orvanta-server: the game server and asset server the app talks to.

#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>

#include "runtime/log.hpp"
#include "web_server.hpp"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"orvanta-server: game server (AMF gateway) and asset server"};
    web::WebConfig config;
    std::string data = "orvanta-data", assets = ORVANTA_ASSETS_DIR;
    std::string social_key_file, rooms_key_file;
    bool fast_hash = false, verbose = false;
    cli.add_option("--port", config.port, "port to listen on (0: any free port)")->required();
    cli.add_option("--host", config.host, "address to listen on")->capture_default_str();
    cli.add_option("--data", data, "folder for the SQLite database")->required();
    cli.add_option("--postgres", config.postgres, "use PostgreSQL instead: a libpq connection string");
    cli.add_option("--assets", assets, "folder served under /lumvex_assets/")->capture_default_str();
    cli.add_option("--social-key-file", social_key_file, "file holding the key shared with the social network");
    cli.add_option("--rooms-key-file", rooms_key_file,
                   "file holding the key the room server signs its hand reports with (none: no reports taken)");
    cli.add_option("--trusted-proxy", config.trustedProxies,
                   "address of a reverse proxy whose X-Forwarded-For header names the client (repeatable)");
    cli.add_flag("--fast-hash", fast_hash, "cheap password hashing (tests only)");
    cli.add_flag("-v,--verbose", verbose, "debug lines in the log");
    CLI11_PARSE(cli, argc, argv);
    rt::log::setLevel(verbose ? rt::log::Level::Debug : rt::log::Level::Info);
    config.dataDir = data;
    config.assetsDir = assets;
    config.hashCost = fast_hash ? web::HashCost::Minimal : web::HashCost::Interactive;
    // No key, no social sign-ins: a key anyone could read out of a binary would sign anyone in.
    if (social_key_file.empty()) {
        std::cerr << "no --social-key-file: social sign-ins are refused\n";
    } else {
        std::ifstream in(social_key_file);
        if (!std::getline(in, config.socialKey) || config.socialKey.empty()) {
            std::cerr << "cannot read the social key from " << social_key_file << "\n";
            return 2;
        }
    }
    if (!rooms_key_file.empty()) {
        std::ifstream in(rooms_key_file);
        if (!std::getline(in, config.roomsKey) || config.roomsKey.size() < 16) {
            std::cerr << "cannot read a key of at least 16 characters from " << rooms_key_file << "\n";
            return 2;
        }
    }
    web::WebServer server(config);
    if (auto err = server.start()) {
        std::cerr << *err << "\n";
        return 1;
    }
    std::cout << "listening on " << server.baseUrl() << std::endl;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
