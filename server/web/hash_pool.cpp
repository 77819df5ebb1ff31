#include "hash_pool.hpp"

#include <sched.h>

#include "security.hpp"

namespace web {

std::size_t usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The CPUs this process may run on (taskset, a container's share), not all the machine has:
    // more hashing threads than those only take turns on them.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

HashPool::HashPool(std::size_t threads, std::size_t queue) : maxQueued_(queue) {
    if (threads == 0) threads = usable_cpus();
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

HashPool::~HashPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

void HashPool::run(std::function<void()> work) {
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= maxQueued_) throw HashPoolFull("too many sign-ins at once");
        queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    done.get();
}

std::size_t HashPool::waiting() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void HashPool::serve() {
    ReusedHashMemory memory;
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to do
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace web
