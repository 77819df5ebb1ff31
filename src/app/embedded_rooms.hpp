#pragma once
// The room server the game brings along when it brings its own web host: on free loopback
// ports, reporting its hands to that web host under a key made with the player's data.

#include <filesystem>
#include <memory>
#include <string>

#include "rooms_server.hpp"
#include "runtime/settings.hpp"

/// The key the embedded pair shares: read from `dir`/rooms.key, made (random, readable by the
/// user only) when missing.
std::string embedded_rooms_key(const std::filesystem::path& dir);

/// A loopback port that takes connections (the kernel's backlog) and never reads or answers.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct EmbeddedRooms {
    std::unique_ptr<roomserver::RoomsServer> server;
    /// With the test setting `room_silent`: what the client is pointed at instead.
    std::unique_ptr<SilentPort> silent;
    /// What it was started with, its ports filled in: a restart comes back where the game looks.
    roomserver::RoomsConfig config;
    std::string error;
};

/// Starts it, writes the config.xml that points at it into `dataDir` and sets `room_config`
/// to that file. Honours the test settings `room_fixed_shoe` and `room_silent`.
EmbeddedRooms start_embedded_rooms(rt::Settings& settings, const std::filesystem::path& dataDir,
                                   const std::string& webHost, const std::string& key);
