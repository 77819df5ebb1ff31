#pragma once
// A real room server on ephemeral loopback ports, and room clients on a headless runtime
// whose frames wait for the server's answers.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "rooms/client/room_client.hpp"
#include "rooms_server.hpp"
#include "runtime/runtime.hpp"

inline roomserver::RoomsConfig test_rooms_config(const std::string& fixedShoe = "") {
    roomserver::RoomsConfig c;
    c.port = 0;
    c.httpPort = 0;
    // Resends to a web host that is down come within milliseconds.
    c.reports.firstDelayMs = 1;
    c.reports.maxDelayMs = 20;
    if (!fixedShoe.empty()) c.table.fixedShoe = *bj::parse_cards(fixedShoe);
    return c;
}

/// Records what a client reports, in order.
struct ClientLog {
    explicit ClientLog(rooms::RoomClient& c) {
        for (const auto* type :
             {&rooms::RoomClient::CONNECTION, &rooms::RoomClient::LOGIN, &rooms::RoomClient::LOGIN_ERROR,
              &rooms::RoomClient::ROOM_JOIN, &rooms::RoomClient::ROOM_JOIN_ERROR, &rooms::RoomClient::ROOM_ADD,
              &rooms::RoomClient::LOGOUT, &rooms::RoomClient::CONNECTION_LOST})
            c.attach(*type, rt::HandlerKey::of(this, type), [this](rt::Event& e) {
                auto& ce = static_cast<rooms::ClientEvent&>(e);
                events.push_back(e.type + (ce.success ? "" : ":failed") + (ce.room ? " " + ce.room->name : ""));
            });
        c.attach(rooms::RoomClient::EXTENSION_RESPONSE, rt::HandlerKey::of(this, &answers),
                 [this](rt::Event& e) { answers.push_back(static_cast<rooms::ClientEvent&>(e).cmd); });
    }
    std::vector<std::string> events;
    std::vector<std::string> answers;
};

class RoomsFixture : public ::testing::Test {
protected:
    void startServer(roomserver::RoomsConfig c = test_rooms_config()) {
        server = std::make_unique<roomserver::RoomsServer>(c);
        auto err = server->start();
        ASSERT_FALSE(err) << *err;
        clientConfig.ip = "127.0.0.1";
        clientConfig.port = server->port();
        clientConfig.httpPort = server->httpPort();
        clientConfig.debug = false;
    }
    std::shared_ptr<rooms::RoomClient> connect(rooms::ClientConfig c) {
        auto client = std::make_shared<rooms::RoomClient>(runtime);
        client->connect(c);
        return client;
    }
    std::shared_ptr<rooms::RoomClient> connect() { return connect(clientConfig); }
    /// Frames until `done` holds, for at most 5 s of real time: what the server pushes to a client
    /// (another player's variables, a room added) is no answer a frame waits for.
    bool until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime.advanceFrames(1);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// A logged-in client sitting in `room` (created on demand).
    std::shared_ptr<rooms::RoomClient> seated(const std::string& name, const std::string& room = "T1") {
        auto c = connect();
        EXPECT_TRUE(until([&] { return c->isConnected(); }));
        c->login(name, "", "BlackJack");
        EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        c->joinRoom(room);
        EXPECT_TRUE(until([&] { return c->pendingRequests() == 0; }));
        return c;
    }

    rt::Runtime runtime{rt::RuntimeConfig{}};
    std::unique_ptr<roomserver::RoomsServer> server;
    rooms::ClientConfig clientConfig;
};
