#pragma once
// The room-server client's settings, read from the app's config.xml.

#include <filesystem>
#include <optional>
#include <string>

namespace rooms {

struct ClientConfig {
    std::string ip = "127.0.0.1";
    int port = 9933;
    std::string zone = "BlackJack";
    bool debug = true;
    std::string udpIp = "127.0.0.1";
    int udpPort = 9934;  ///< kept for completeness; the UDP channel is never opened
    int httpPort = 8080;
    bool httpTunnel = true;  ///< fall back to polling over HTTP when the socket cannot connect
    int httpPollMs = 500;
};

/// Reads `file` (root <RoomClient> with one child per setting). Gives an error text when the
/// file cannot be read or a value is out of range; missing elements keep their defaults.
std::optional<std::string> load_client_config(const std::filesystem::path& file, ClientConfig& out);

/// The XML text of a configuration (for the embedded server, which writes its own copy).
std::string client_config_xml(const ClientConfig& c);

}  // namespace rooms
