// AMF encode and decode throughput for what the gateway carries most: a sign-in answer,
// a 500-row leaderboard answer and 1,000 typed rows (objects sharing one class), as a whole
// remoting packet.

#include <benchmark/benchmark.h>

#include "amf/remoting.hpp"

namespace {

rt::Record typical_answer() {
    return rt::Record{{"message", "User name and password correct"},
                      {"userName", "ann"},
                      {"level", 12},
                      {"xp", 5230},
                      {"total_coins", 183450},
                      {"reqXp", 7800},
                      {"goldCoins", 340},
                      {"day", 3},
                      {"bonusAmount", 1000},
                      {"hours", 7},
                      {"minutes", 41},
                      {"promo_coins", 0}};
}

rt::Record leaderboard(int rows) {
    rt::List details;
    for (int i = 0; i < rows; ++i)
        details.push_back(rt::Record{{"userName", "player_" + std::to_string(i)}, {"totalCoins", 1000000 - i * 1700}});
    return rt::Record{{"message", "LeaderBoard Details"}, {"details", std::move(details)}};
}

rt::Record typed_rows(int rows) {
    rt::List list;
    for (int i = 0; i < rows; ++i) {
        rt::Record r{{"userName", "player_" + std::to_string(i)},
                     {"totalCoins", 1000000 - i * 1700},
                     {"level", i % 50},
                     {"fbId", "1000" + std::to_string(i * 7919)}};
        r.class_name = "LeaderRow";
        list.push_back(std::move(r));
    }
    return rt::Record{{"message", "LeaderBoard Details"}, {"details", std::move(list)}};
}

amf::Packet reply(rt::Record body) {
    amf::Packet p;
    p.version = 0;
    p.messages.push_back({"/1/onResult", "null", rt::Value(std::move(body))});
    return p;
}

void encode(benchmark::State& state, rt::Record body, amf::ObjectEncoding enc) {
    amf::Packet p = reply(std::move(body));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto b = amf::encode_packet(p, enc);
        bytes = b.size();
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void decode(benchmark::State& state, rt::Record body, amf::ObjectEncoding enc) {
    rt::Bytes b = amf::encode_packet(reply(std::move(body)), enc);
    for (auto _ : state) benchmark::DoNotOptimize(amf::decode_packet(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

BENCHMARK_CAPTURE(encode, answer_amf3, typical_answer(), amf::ObjectEncoding::Amf3);
BENCHMARK_CAPTURE(decode, answer_amf3, typical_answer(), amf::ObjectEncoding::Amf3);
BENCHMARK_CAPTURE(encode, leaderboard500_amf3, leaderboard(500), amf::ObjectEncoding::Amf3);
BENCHMARK_CAPTURE(decode, leaderboard500_amf3, leaderboard(500), amf::ObjectEncoding::Amf3);
BENCHMARK_CAPTURE(encode, typed1000_amf3, typed_rows(1000), amf::ObjectEncoding::Amf3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decode, typed1000_amf3, typed_rows(1000), amf::ObjectEncoding::Amf3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(encode, typed1000_amf0, typed_rows(1000), amf::ObjectEncoding::Amf0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decode, typed1000_amf0, typed_rows(1000), amf::ObjectEncoding::Amf0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(encode, leaderboard500_amf0, leaderboard(500), amf::ObjectEncoding::Amf0);
BENCHMARK_CAPTURE(decode, leaderboard500_amf0, leaderboard(500), amf::ObjectEncoding::Amf0);

}  // namespace
