// Password hashes per second and peak memory when many sign-ins arrive at once: each caller
// hashes through the web host's pool, as a sign-in does.
// Usage: hash_bench [callers=32] [hashes-per-caller=4] [pool-threads=0 (one a core)]

#include <sys/resource.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "hash_pool.hpp"
#include "security.hpp"

int main(int argc, char** argv) {
    int callers = argc > 1 ? std::stoi(argv[1]) : 32;
    int each = argc > 2 ? std::stoi(argv[2]) : 4;
    std::size_t threads = argc > 3 ? std::stoul(argv[3]) : 0;
    web::HashPool pool(threads, static_cast<std::size_t>(callers));
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int i = 0; i < callers; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < each; ++k)
                pool.run([] { web::hash_password("5f4dcc3b5aa765d61d8327deb882cf99", web::HashCost::Interactive); });
        });
    for (auto& w : workers) w.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::cout << callers << " callers, " << pool.threads() << " pool threads: " << callers * each / seconds
              << " hashes/s, peak resident " << use.ru_maxrss / 1024 << " MiB\n";
    return 0;
}
