// Settling solitaire results under a crowd: 1,000 players finish their rounds at once, each
// report carrying a 2,000-token move log, against the web host's services on SQLite. Every
// report is replayed before it is paid, so what the replay holds up shows here: the wall time
// of the whole crowd, the requests per second, and the median and p99 of one report.
//
//     settle_bench [--players N] [--tokens N] [--repeats N]

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <thread>
#include <vector>

#include "db.hpp"
#include "services.hpp"
#include "web_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kSeed = 11;

/// A legal log of `tokens` tokens on any deal: draws each taken back at once.
std::string draw_and_undo_log(int tokens) {
    std::string log;
    for (int i = 0; i + 1 < tokens; i += 2) log += (log.empty() ? "" : " ") + std::string("d u");
    return log;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int players = 1000, tokens = 2000, repeats = 3;
    CLI::App cli{"solitaire results settled by a crowd at once"};
    cli.add_option("--players", players);
    cli.add_option("--tokens", tokens);
    cli.add_option("--repeats", repeats);
    CLI11_PARSE(cli, argc, argv);

    auto dir = std::filesystem::temp_directory_path() / ("settle_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        web::WebConfig config;
        config.dataDir = dir;
        auto db = web::open_storage(config);
        std::atomic<std::int64_t> clock{1'800'000'000};
        web::ServiceOptions options;
        options.hashCost = web::HashCost::Minimal;
        options.now = [&clock] { return clock.load(); };
        options.roundSeed = [] { return kSeed; };
        web::GameServices services(*db, options);
        std::vector<web::Caller> callers(static_cast<std::size_t>(players));
        for (int i = 0; i < players; ++i)
            services.call("palvena/palvena_registration", "user_registration",
                          rt::Record{{"userName", "p" + std::to_string(i)}, {"pass", "pw"}, {"type", "email"}},
                          callers[static_cast<std::size_t>(i)]);
        const std::string log = draw_and_undo_log(tokens);
        std::cout << players << " concurrent solitaire results, " << tokens << "-token logs, SQLite\n";
        for (int rep = 0; rep < repeats; ++rep) {
            std::vector<std::string> rounds(static_cast<std::size_t>(players));
            for (int i = 0; i < players; ++i) {
                auto& c = callers[static_cast<std::size_t>(i)];
                rt::Record a = services.call("palvena/palvena_game_play", "gamePlay",
                                             rt::Record{{"name", c.playerName},
                                                        {"game_type", "single"},
                                                        {"bet_money", 100.0},
                                                        {"status", "started"},
                                                        {"game_id", "solitaire_1_card"}},
                                             c);
                rounds[static_cast<std::size_t>(i)] = rt::to_text(a.get("roundId"));
            }
            clock += 600;  // the rounds' time has run out
            std::vector<double> ms(static_cast<std::size_t>(players));
            std::atomic<int> settled{0};
            std::barrier start(players + 1);
            std::vector<std::thread> crowd;
            for (int i = 0; i < players; ++i)
                crowd.emplace_back([&, i] {
                    auto k = static_cast<std::size_t>(i);
                    web::Caller c = callers[k];
                    rt::Record report{{"name", c.playerName},   {"game_type", "single"}, {"status", "incomplete"},
                                      {"game_id", "solitaire_1_card"}, {"roundId", rounds[k]},  {"time_finish", 0.0},
                                      {"bonus_status", 0.0},    {"moves", "2000"},       {"round_moves", log}};
                    start.arrive_and_wait();
                    auto t0 = Clock::now();
                    rt::Record a = services.call("palvena/palvena_game_play", "gamePlayComplete", report, c);
                    ms[k] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (rt::to_text(a.get("message")) == "solitaire_gamePlayComplete") ++settled;
                });
            auto t0 = Clock::now();
            start.arrive_and_wait();
            for (auto& t : crowd) t.join();
            double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            std::cout << std::fixed << std::setprecision(1) << "  run " << rep + 1 << ": " << settled.load() << "/"
                      << players << " settled in " << wall * 1000 << " ms (" << players / wall
                      << " results/s), one result median " << percentile(ms, 0.5) << " ms, p99 "
                      << percentile(ms, 0.99) << " ms\n";
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
