// Solitaire reveals: the web host tells each card as it comes face-up, in the answer to a
// call the app makes at that tap. Two figures: the round trip of one reveal on loopback
// through the real HTTP gateway (median and p99), and reveals answered per second on one
// core by the services themselves, on SQLite. Each reveal carries the round's log so far
// (the host replays it on the deal), here a round of stock passes: 24 draws and a recycle,
// again and again, up to `--tokens`. Each reveal also writes the round's record of what was
// told (durably, before the answer), so the services' figure is mostly the storage's; the
// host's own work, replay and answer, is measured alone first.
//
//     reveal_bench [--rounds N] [--tokens N] [--threads N]

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <thread>
#include <vector>

#include "db.hpp"
#include "rules/solitaire/reveal.hpp"
#include "rules/solitaire/round.hpp"
#include "services.hpp"
#include "support/amf_client.hpp"
#include "web_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kSeed = 11;
const char* kReveal = "palvena/palvena_solitaire/reveal";

/// The logs a round shows, one a tap: each prefix of stock passes (draws, then a recycle).
std::vector<std::string> shown_logs(int tokens) {
    std::vector<std::string> out{""};
    std::string log;
    for (int i = 0; i < tokens; ++i) {
        log += (log.empty() ? "" : " ") + std::string(i % 25 == 24 ? "r" : "d");
        out.push_back(log);
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

rt::Record start_record(const std::string& name) {
    return rt::Record{{"name", name},
                      {"game_type", "single"},
                      {"bet_money", 100.0},
                      {"status", "started"},
                      {"game_id", "solitaire_1_card"}};
}

void loopback(const std::filesystem::path& dir, int rounds, const std::vector<std::string>& logs) {
    web::WebConfig config;
    config.dataDir = dir / "loopback";
    config.assetsDir = dir / "assets";
    std::filesystem::create_directories(config.assetsDir / "FB_SHARE");
    config.hashCost = web::HashCost::Minimal;
    config.roundSeed = [] { return kSeed; };
    web::WebServer server(config);
    if (auto err = server.start()) {
        std::cerr << "the web host did not start: " << *err << "\n";
        return;
    }
    AmfClient c(server.baseUrl() + web::kGatewayPath);
    c.call("palvena/palvena_registration/user_registration",
           rt::Record{{"userName", "ann"}, {"pass", "pw"}, {"type", "email"}});
    std::vector<double> ms;
    int refused = 0;
    for (int r = 0; r < rounds; ++r) {
        AmfAnswer s = c.call("palvena/palvena_game_play/gamePlay", start_record("ann"));
        std::string round = rt::to_text(s["roundId"]);
        for (const auto& log : logs) {
            auto t0 = Clock::now();
            AmfAnswer a = c.call(kReveal, rt::Record{{"name", "ann"}, {"roundId", round}, {"round_moves", log}});
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (a.message() != "Cards Revealed") ++refused;
        }
        // The round ends unpaid (nothing the reveals need).
        c.call("palvena/palvena_game_play/gamePlayComplete", rt::Record{{"name", "ann"},
                                                                        {"status", "incomplete"},
                                                                        {"game_id", "solitaire_1_card"},
                                                                        {"roundId", round},
                                                                        {"time_finish", 0.0},
                                                                        {"round_moves", logs.back()}});
    }
    std::cout << std::fixed << std::setprecision(3) << "loopback, one player: " << ms.size() << " reveals (" << refused
              << " refused), round trip median " << percentile(ms, 0.5) << " ms, p99 " << percentile(ms, 0.99)
              << " ms\n";
    server.stop();
}

void services(const std::filesystem::path& dir, int rounds, int threads, const std::vector<std::string>& logs) {
    web::WebConfig config;
    config.dataDir = dir / ("services" + std::to_string(threads));
    std::filesystem::create_directories(config.dataDir);
    auto db = web::open_storage(config);
    web::ServiceOptions options;
    options.hashCost = web::HashCost::Minimal;
    options.now = [] { return std::int64_t{1'800'000'000}; };
    options.roundSeed = [] { return kSeed; };
    web::GameServices services(*db, options);
    std::vector<web::Caller> callers(static_cast<std::size_t>(threads));
    std::vector<std::vector<std::string>> roundsOf(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        auto& c = callers[static_cast<std::size_t>(t)];
        services.call("palvena/palvena_registration", "user_registration",
                      rt::Record{{"userName", "p" + std::to_string(t)}, {"pass", "pw"}, {"type", "email"}}, c);
    }
    std::vector<std::thread> crowd;
    std::vector<int> answered(static_cast<std::size_t>(threads));
    auto t0 = Clock::now();
    for (int t = 0; t < threads; ++t)
        crowd.emplace_back([&, t] {
            auto k = static_cast<std::size_t>(t);
            web::Caller c = callers[k];
            for (int r = 0; r < rounds; ++r) {
                rt::Record s = services.call("palvena/palvena_game_play", "gamePlay", start_record(c.playerName), c);
                std::string round = rt::to_text(s.get("roundId"));
                for (const auto& log : logs) {
                    rt::Record a =
                        services.call("palvena/palvena_solitaire", "reveal",
                                      rt::Record{{"name", c.playerName}, {"roundId", round}, {"round_moves", log}}, c);
                    if (rt::to_text(a.get("message")) == "Cards Revealed") ++answered[k];
                }
            }
        });
    for (auto& t : crowd) t.join();
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    int total = 0;
    for (int n : answered) total += n;
    std::cout << std::fixed << std::setprecision(0) << "services, " << threads << " thread" << (threads > 1 ? "s" : "")
              << ": " << total << " reveals in " << std::setprecision(1) << wall * 1000 << " ms, "
              << std::setprecision(0) << total / wall << " reveals/s (" << total / wall / threads
              << " a thread), starts included\n";
}

/// The host's own work for a reveal, without storage or network: the replay of the log on
/// the deal and the answer's cards, on one core.
void replay_only(int rounds, const std::vector<std::string>& logs) {
    std::size_t bytes = 0;
    int n = 0;
    auto t0 = Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const auto& log : logs) {
            auto replayed = solitaire::Round::replay(kSeed, 1, log);
            bytes += solitaire::cards_text(replayed.round->reveal()).size();
            ++n;
        }
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::cout << std::fixed << std::setprecision(0) << "replay and answer only, one core: " << n / wall
              << " reveals/s (" << std::setprecision(1) << wall * 1e6 / n << " us each, answers of "
              << static_cast<double>(bytes) / n << " card bytes on average)\n";
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 20, tokens = 150, threads = 1;
    CLI::App cli{"solitaire reveals: loopback round trip and reveals per second"};
    cli.add_option("--rounds", rounds);
    cli.add_option("--tokens", tokens);
    cli.add_option("--threads", threads);
    CLI11_PARSE(cli, argc, argv);
    auto dir = std::filesystem::temp_directory_path() / ("reveal_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto logs = shown_logs(tokens);
    std::cout << rounds << " rounds of " << logs.size() << " reveals each, logs up to " << tokens
              << " tokens, SQLite\n";
    replay_only(rounds * 10, logs);
    loopback(dir, rounds, logs);
    services(dir, rounds, 1, logs);
    if (threads > 1) services(dir, rounds, threads, logs);
    std::filesystem::remove_all(dir);
    return 0;
}
