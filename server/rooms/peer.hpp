#pragma once
// One connected client as the room world sees it, whatever carries it (socket or tunnel).

#include <memory>
#include <string>

#include "runtime/value.hpp"

namespace roomserver {

class User;

class Peer {
public:
    virtual ~Peer() = default;
    /// Queues one encoded frame for this client.
    virtual void deliver(const std::shared_ptr<const rt::Bytes>& frame) = 0;
    /// Ends the connection after what is queued has gone out.
    virtual void close() = 0;
    /// The user logged in on this connection (null before the login).
    User* user = nullptr;
    /// The client's network address (anonymous connections are counted by it).
    std::string address;
};

}  // namespace roomserver
