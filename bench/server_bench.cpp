// Requests per second and latency of levelUp with concurrent clients, each signed in with
// its own session, against the web host on SQLite (loopback only).
// Usage: server_bench [clients=32] [requests-per-client=200]

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "amf/remoting.hpp"
#include "runtime/http_client.hpp"
#include "web_server.hpp"

namespace {

rt::Bytes call(const std::string& path, const rt::Record& r) {
    amf::Packet p;
    p.messages.push_back({path, "/1", rt::Value(rt::List{rt::Value(r)})});
    return amf::encode_packet(p, amf::ObjectEncoding::Amf3);
}

bool post(rt::HttpClient& http, const std::string& url, rt::Bytes body) {
    rt::HttpRequest req;
    req.method = "POST";
    req.url = url;
    req.body = std::move(body);
    req.headers = {"Content-Type: application/x-amf"};
    bool ok = false;
    http.send(req, [&](const rt::HttpResponse& r) { ok = r.ok(); });
    http.pump(true);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = argc > 1 ? std::stoi(argv[1]) : 32;
    int per_client = argc > 2 ? std::stoi(argv[2]) : 200;
    auto dir = std::filesystem::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()));
    web::WebConfig c;
    c.dataDir = dir;
    c.assetsDir = dir;
    c.hashCost = web::HashCost::Minimal;

    web::WebServer server(c);
    if (auto err = server.start()) {
        std::cerr << *err << "\n";
        return 1;
    }
    std::string url = server.baseUrl() + web::kGatewayPath;
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<int> failures(static_cast<std::size_t>(clients), 0);
    std::vector<std::unique_ptr<rt::HttpClient>> https;
    for (int i = 0; i < clients; ++i) {
        https.push_back(std::make_unique<rt::HttpClient>());
        post(*https.back(), url,
             call("palvena/palvena_registration/user_registration",
                  rt::Record{{"userName", "bench" + std::to_string(i)}, {"pass", "x"}, {"type", "email"}}));
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            rt::Bytes body = call("palvena/palvena_levelup/levelUp",
                                  rt::Record{{"userName", "bench" + std::to_string(i)}, {"xp", 10}});
            for (int n = 0; n < per_client; ++n) {
                auto t0 = std::chrono::steady_clock::now();
                if (!post(*https[static_cast<std::size_t>(i)], url, body)) ++failures[static_cast<std::size_t>(i)];
                latencies[static_cast<std::size_t>(i)].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        });
    for (auto& t : threads) t.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    int failed = 0;
    for (std::size_t i = 0; i < latencies.size(); ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        failed += failures[i];
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) { return all[static_cast<std::size_t>(p * static_cast<double>(all.size() - 1))]; };
    std::cout << "levelUp, " << clients << " clients x " << per_client << " requests on SQLite\n"
              << "  requests/s: " << static_cast<int>(static_cast<double>(all.size()) / secs) << "\n"
              << "  p50: " << pct(0.50) << " ms   p99: " << pct(0.99) << " ms   max: " << all.back() << " ms\n"
              << "  failed: " << failed << "\n";
    server.stop();
    std::filesystem::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
