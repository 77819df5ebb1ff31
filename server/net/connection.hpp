#pragma once
// What a server knows of each live connection: how many there are, and how to ask them all to
// finish (a graceful stop). Protocol layers (HTTP, the room server's) derive from Connection.

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace net {

class Connection {
public:
    virtual ~Connection() = default;
    /// The server is stopping: finish the exchange in hand, then close. Called from any thread.
    virtual void drain() = 0;
};

class ConnectionRegistry;

/// One counted connection; leaving the count when destroyed (with the connection that owns it).
class Ticket {
public:
    Ticket() = default;
    Ticket(std::shared_ptr<ConnectionRegistry> registry, std::uint64_t id)
        : registry_(std::move(registry)), id_(id) {}
    Ticket(Ticket&& o) noexcept : registry_(std::move(o.registry_)), id_(o.id_) {}
    Ticket& operator=(Ticket&&) = delete;
    Ticket(const Ticket&) = delete;
    ~Ticket();
    /// Lets a stop reach the connection that holds this ticket.
    void watch(std::weak_ptr<Connection> connection);

private:
    std::shared_ptr<ConnectionRegistry> registry_;
    std::uint64_t id_ = 0;
};

/// The live connections of one server, up to a cap.
class ConnectionRegistry : public std::enable_shared_from_this<ConnectionRegistry> {
public:
    explicit ConnectionRegistry(std::size_t cap) : cap_(cap) {}
    /// A ticket for one more connection, or an empty one when the cap is reached.
    std::optional<Ticket> enter();
    /// Asks every live connection to finish, and every later one as soon as it is watched.
    void drainAll();
    /// Waits until no connection is left or `timeout` has passed; true when none is left.
    bool waitEmpty(std::chrono::milliseconds timeout);
    std::size_t size() const;

private:
    friend class Ticket;
    void leave(std::uint64_t id);
    void watch(std::uint64_t id, std::weak_ptr<Connection> c);

    const std::size_t cap_;
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::unordered_map<std::uint64_t, std::weak_ptr<Connection>> live_;
    std::uint64_t next_ = 1;
    bool draining_ = false;
};

}  // namespace net
