#include "embedded_rooms.hpp"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "rooms/client/client_config.hpp"
#include "runtime/key_file.hpp"
#include "runtime/storage.hpp"

std::string embedded_rooms_key(const std::filesystem::path& dir) {
    try {
        return rt::load_or_create_key(dir / "rooms.key");
    } catch (const std::exception&) {
        return {};
    }
}

SilentPort::SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("cannot open a silent port");
    }
    port_ = ntohs(a.sin_port);
}

SilentPort::~SilentPort() {
    ::close(fd_);
}

EmbeddedRooms start_embedded_rooms(rt::Settings& settings, const std::filesystem::path& dataDir,
                                   const std::string& webHost, const std::string& key) {
    EmbeddedRooms out;
    roomserver::RoomsConfig c;
    c.port = 0;
    c.httpPort = 0;
    c.webHost = webHost;
    c.reportKey = key;
    // Hands waiting for the web host survive a closed game: sent (or voided) at the next start.
    c.handFile = (dataDir / "rooms-hands.db").string();
    if (const std::string& shoe = settings.get("room_fixed_shoe"); !shoe.empty()) {
        auto cards = bj::parse_cards(shoe);
        if (!cards) {
            out.error = "room_fixed_shoe: expected cards as suit:rank (1-4:1-13)";
            return out;
        }
        c.table.fixedShoe = *cards;
    }
    auto server = std::make_unique<roomserver::RoomsServer>(c);
    if (auto err = server->start()) {
        out.error = *err;
        return out;
    }
    c.port = server->port();
    c.httpPort = server->httpPort();
    out.config = c;
    rooms::ClientConfig client;
    if (auto err = rooms::load_client_config(settings.get("room_config"), client)) client = rooms::ClientConfig{};
    client.ip = client.udpIp = "127.0.0.1";
    client.port = server->port();
    client.httpPort = server->httpPort();
    if (settings.get("room_silent") == "true") {
        try {
            out.silent = std::make_unique<SilentPort>();
        } catch (const std::exception& e) {
            out.error = e.what();
            return out;
        }
        client.port = client.httpPort = out.silent->port();
    }
    std::filesystem::path file = dataDir / "config.xml";
    {
        std::ofstream f(file, std::ios::trunc);
        f << rooms::client_config_xml(client);
    }
    settings.set("room_config", file.string());
    out.server = std::move(server);
    return out;
}
