#pragma once
// The world's timers on an Asio io_context.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <map>
#include <memory>

#include "world.hpp"

namespace roomserver {

class AsioClock : public Clock {
public:
    explicit AsioClock(boost::asio::io_context& io) : io_(io) {}
    std::uint64_t schedule(double ms, std::function<void()> fn) override;
    void cancel(std::uint64_t id) override;

private:
    boost::asio::io_context& io_;
    std::map<std::uint64_t, std::unique_ptr<boost::asio::steady_timer>> timers_;
    std::uint64_t next_ = 0;
};

}  // namespace roomserver
