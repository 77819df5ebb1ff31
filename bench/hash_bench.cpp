// Password hashes per second through the web host's pool against the same hash run in as many
// processes as the pool has threads (the machine's limit for it), and the pool's peak memory.
// The hash is the real one: argon2id, 19 MiB, 2 passes. Pin it (taskset) and run it more than once.
// Usage: hash_bench [callers=32] [hashes-per-caller=4] [pool-threads=0 (one a usable CPU)]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "hash_pool.hpp"
#include "security.hpp"

namespace {
const char* kPass = "5f4dcc3b5aa765d61d8327deb882cf99";

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

/// `processes` processes hashing `each` times one after another; gives hashes/s.
double in_processes(std::size_t processes, int each) {
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < processes; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int k = 0; k < each; ++k) web::hash_password(kPass, web::HashCost::Interactive);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    return static_cast<double>(processes) * each / seconds_since(start);
}
}  // namespace

int main(int argc, char** argv) {
    int callers = argc > 1 ? std::stoi(argv[1]) : 32;
    int each = argc > 2 ? std::stoi(argv[2]) : 4;
    std::size_t threads = argc > 3 ? std::stoul(argv[3]) : 0;
    // Before any thread exists: the children are forked from here.
    std::size_t processes = threads ? threads : web::usable_cpus();
    double alone = in_processes(processes, callers * each / static_cast<int>(processes) + 1);
    web::HashPool pool(threads, static_cast<std::size_t>(callers));
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int i = 0; i < callers; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < each; ++k) pool.run([] { web::hash_password(kPass, web::HashCost::Interactive); });
        });
    for (auto& w : workers) w.join();
    double pooled = callers * each / seconds_since(start);
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::cout << "argon2id t=2 m=19 MiB: " << callers << " callers, " << pool.threads() << " pool threads: " << pooled
              << " hashes/s; " << processes << " processes: " << alone << " hashes/s (pool at "
              << static_cast<int>(100 * pooled / alone) << " %); peak resident " << use.ru_maxrss / 1024 << " MiB\n";
    return 0;
}
