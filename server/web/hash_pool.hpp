#pragma once
// A few threads for the password hashes: each takes tens of megabytes and most of a core, so
// no more run at once than the machine has cores, and a sign-in rush waits in a short queue
// instead of taking the memory of the whole host.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace web {

/// Thrown by HashPool::run when its queue is full.
struct HashPoolFull : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The CPUs this process may run on.
std::size_t usable_cpus();

class HashPool {
public:
    /// `threads` 0: one a CPU the process may use. `queue`: how many may wait beyond those running.
    HashPool(std::size_t threads, std::size_t queue);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    /// Runs `work` on a pool thread and waits for it; what it throws is thrown here.
    void run(std::function<void()> work);
    std::size_t threads() const { return threads_.size(); }
    /// Jobs waiting for a thread.
    std::size_t waiting();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<void()>> queue_;
    std::size_t maxQueued_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace web
