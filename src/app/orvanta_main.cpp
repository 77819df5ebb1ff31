// orvanta: the game. Opens a window by default; --headless runs on a virtual clock.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

#include "answer_record.hpp"
#include "app_settings.hpp"
#include "embedded_clock.hpp"
#include "fair/verify_command.hpp"
#include "orvanta_app.hpp"
#include "runtime/desktop_secret_store.hpp"
#include "runtime/headless/headless_backend.hpp"
#include "runtime/install_paths.hpp"
#include "runtime/log.hpp"
#include "runtime/script_driver.hpp"
#include "script_session.hpp"
#include "version/version.hpp"
#include "runtime/sdl/window_backend.hpp"
#include "embedded_rooms.hpp"
#include "runtime/key_file.hpp"
#include "web_server.hpp"

namespace {
/// A script command that stops an embedded server (`down`: it answers what it holds, then
/// closes every connection) or starts it again as it was started (`up`).
template <class Server, class Config>
rt::ScriptDriver::Command down_or_up(std::unique_ptr<Server>& live, const std::optional<Config>& config,
                                     std::string verb, std::string what) {
    return [&live, &config, verb, what](const std::string& arg) -> std::optional<std::string> {
        if (!config) return verb + " down|up needs the embedded " + what.substr(4);
        if (arg == "down") {
            live.reset();
            return std::nullopt;
        }
        if (arg != "up") return verb + " takes down or up, not '" + arg + "'";
        if (live) return std::nullopt;
        live = std::make_unique<Server>(*config);
        if (auto err = live->start()) return what + " did not start again: " + *err;
        return std::nullopt;
    };
}
}  // namespace

int main(int argc, char** argv) {
    rt::Settings defaults;
    define_app_settings(defaults);

    CLI::App cli{"Orvanta: solitaire, Andar Bahar and blackjack for coins."};
    bool headless = false, verbose = false;
    std::string script_file, data_dir, settings_file;
    std::vector<std::string> assignments;
    double run_seconds = 0;
    std::string table;
    std::uint64_t seed = 0;
    cli.add_flag("--headless", headless, "no window: virtual clock (for scripts and tests)");
    cli.add_option("--script", script_file, "play a line script (tap, type, key, wait, expect, shot)");
    cli.add_option("--data-dir", data_dir, "the player's data folder (default: XDG data folder)");
    cli.add_option("--settings", settings_file, "settings file (default: settings.json in the XDG config folder)");
    cli.add_option("--set", assignments, "override a setting: --set key=value (repeatable)");
    cli.add_option("--seconds", run_seconds, "headless without a script: run this many virtual seconds");
    cli.add_flag("-v,--verbose", verbose, "write debug lines to the log");
    cli.add_option("--table", table, "open a table at once: solitaire1 or solitaire3");
    cli.add_option("--seed", seed, "fix the random source (a reproducible deal)");
    cli.set_version_flag("--version", std::string("orvanta ") + orvanta::version());
    cli.footer("Settings (key = default):\n" + defaults.helpText());
    auto* verify = cli.add_subcommand("verify", "check revealed rounds: the seeds against their commitments, the deal "
                                                "recomputed, the moves replayed, the payout");
    std::vector<std::string> verify_files;
    bool verify_json = false;
    verify->add_option("FILE", verify_files, "rounds as JSON (default: the rounds the seeds panel last showed)");
    verify->add_flag("--json", verify_json, "one JSON line a round");
    CLI11_PARSE(cli, argc, argv);
    if (*verify)
        return fair::run_verify(verify_files, data_dir.empty() ? rt::Storage::defaultRoot() : std::filesystem::path(data_dir),
                                verify_json, std::cout);

    rt::log::setLevel(verbose ? rt::log::Level::Debug : rt::log::Level::Info);
    // A desktop window keeps its trace in the log file; only errors reach the terminal.
    if (!headless)
        rt::log::setSink([](rt::log::Level level, const std::string& line) {
            if (level == rt::log::Level::Error) std::cerr << "[error] " << line << "\n";
        });
    rt::RuntimeConfig config;
    config.dataDir = data_dir.empty() ? rt::Storage::defaultRoot() : std::filesystem::path(data_dir);
    config.settleNetworkEachFrame = headless;
    config.seed = seed ? seed : static_cast<std::uint64_t>(std::random_device{}());
    // Declared first so that it stops last, after the game's own connections to it are closed.
    std::unique_ptr<web::WebServer> embedded;
    std::optional<web::WebConfig> embeddedConfig;
    std::unique_ptr<roomserver::RoomsServer> embeddedRooms;
    std::optional<roomserver::RoomsConfig> embeddedRoomsConfig;
    std::unique_ptr<SilentPort> silentRooms;
    rt::Runtime runtime(config);
    std::unique_ptr<EmbeddedClock> clock;
    define_app_settings(runtime.settings());
    std::filesystem::path sfile = settings_file.empty() ? rt::Storage::defaultConfigDir() / "settings.json"
                                                        : std::filesystem::path(settings_file);
    if (auto err = runtime.settings().loadFile(sfile)) {
        std::cerr << err.value() << "\n";
        return 2;
    }
    for (const auto& a : assignments) {
        if (auto err = runtime.settings().apply(a)) {
            std::cerr << err.value() << "\n";
            return 2;
        }
    }
    // The player's choices (sound, fullscreen, scale) hold from run to run, headless too.
    runtime.rememberChoicesIn(sfile);
    rt::apply_sound_settings(runtime.settings(), runtime.sound());
    std::error_code ec;
    std::filesystem::create_directories(config.dataDir, ec);
    rt::log::setFile((config.dataDir / "orvanta.log").string());
    if (runtime.settings().get("secret_store") != "file")
        if (auto desktop = rt::desktop_secret_store(config.dataDir)) runtime.storage().useSecretStore(std::move(desktop));
    rt::log::info("the remembered password is kept in the " + runtime.storage().secretStore().kind());

    // The simulated social network and the embedded web host share a key made for this player.
    if (runtime.settings().get("social_key").empty()) {
        try {
            runtime.settings().set("social_key", rt::load_or_create_key(config.dataDir / "social.key"));
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 2;
        }
    }
    // Without a configured web host the game brings its own, on a free loopback port.
    if (runtime.settings().get("web_host").empty()) {
        web::WebConfig wc;
        wc.dataDir = config.dataDir / "server";
        wc.assetsDir = rt::installed_or("lumvex_assets", ORVANTA_ASSETS_DIR);
        wc.socialKey = runtime.settings().get("social_key");
        wc.roomsKey = embedded_rooms_key(config.dataDir / "server");
        wc.ioThreads = 1;  // one player: a small host
        wc.workers = 4;
        // A fixed moment lets a test have a bonus due, or a given time left until midnight.
        if (const std::string& clock = runtime.settings().get("server_clock"); !clock.empty()) {
            char* end = nullptr;
            std::int64_t at = std::strtoll(clock.c_str(), &end, 10);
            if (*end || at <= 0) {
                std::cerr << "server_clock must be seconds since the epoch, not '" << clock << "'\n";
                return 2;
            }
            wc.now = [at] { return at; };
        }
        wc.fixedDealSeed = runtime.settings().get("server_deal_seed");
        wc.rotateEvery = std::max(0, runtime.settings().getInt("seed_rotate_every"));
        if (const std::string& stall = runtime.settings().get("server_stall_assets"); stall == "true")
            wc.stallAssets = web::WebConfig::AssetStall::BeforeFirstByte;
        else if (stall == "midway")
            wc.stallAssets = web::WebConfig::AssetStall::MidBody;
        wc.refuseFirstCalls = static_cast<std::size_t>(std::max(0, runtime.settings().getInt("server_away_calls")));
        if (const std::string& dir = runtime.settings().get("server_data_dir"); !dir.empty()) wc.dataDir = dir;
        if (const std::string& file = runtime.settings().get("server_answers_file"); !file.empty())
            wc.answered = record_answers_to(file);
        const std::string& roundSeed = runtime.settings().get("server_round_seed");
        if (!roundSeed.empty()) {
            std::uint64_t n = std::strtoull(roundSeed.c_str(), nullptr, 10);
            wc.roundSeed = [n] { return n; };
        }
        if (headless && !wc.now) {  // a fixed server clock stays fixed
            clock = std::make_unique<EmbeddedClock>(runtime);
            wc.now = clock->reader();
        }
        embedded = std::make_unique<web::WebServer>(wc);
        if (auto err = embedded->start()) {
            std::cerr << "cannot start the embedded web host: " << *err << "\n";
            return 2;
        }
        runtime.settings().set("web_host", embedded->baseUrl());
        wc.port = embedded->port();  // a restart comes back where the game looks for it
        embeddedConfig = wc;
        auto rooms = start_embedded_rooms(runtime.settings(), config.dataDir, embedded->baseUrl(), wc.roomsKey);
        if (!rooms.server) {
            std::cerr << "cannot start the embedded room server: " << rooms.error << "\n";
            return 2;
        }
        embeddedRooms = std::move(rooms.server);
        embeddedRoomsConfig = rooms.config;
        silentRooms = std::move(rooms.silent);
        // Where a second copy of the game finds this one's web host (with the config.xml
        // beside it, its room server): two players on one machine.
        std::ofstream(config.dataDir / "web_host") << embedded->baseUrl() << "\n";
    }

    std::optional<rt::ScriptDriver> script;
    if (!script_file.empty()) {
        std::string err;
        script = rt::ScriptDriver::fromFile(script_file, err);
        if (!script) {
            std::cerr << err << "\n";
            return 2;
        }
        // "server down|up" stops and restarts the embedded web host (a blink of the game
        // server, as a player meets it); "rooms down|up" the embedded room server (a stop
        // voids the hands it cannot finish).
        script->addCommand("server", down_or_up(embedded, embeddedConfig, "server", "the web host"));
        script->addCommand("rooms", down_or_up(embeddedRooms, embeddedRoomsConfig, "rooms", "the room server"));
        add_session_commands(*script, runtime);
    }
    if (auto err = install_app(runtime)) {
        std::cerr << "cannot start: " << err.value() << "\n";
        return 2;
    }
    if (!table.empty()) {
        if (auto err = open_table(runtime, table)) {
            std::cerr << err.value() << "\n";
            return 2;
        }
    }
    if (headless) {
        rt::HeadlessBackend backend(runtime);
        auto shot = [&backend](const std::filesystem::path& f, int w, int h) { return backend.screenshot(f, w, h); };
        if (script) return script->runHeadless(runtime, shot);
        runtime.advance(run_seconds * 1000.0);
        return 0;
    }
    return rt::run_window(runtime, rt::WindowOptions{}, script ? &*script : nullptr);
}
