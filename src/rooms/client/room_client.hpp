#pragma once
// The room-server client of the app: reads its configuration, connects by itself, logs in to a
// zone, joins rooms, sends extension requests and keeps the rooms, users and variables the
// server shares with it. Its events are delivered on the app's thread, once a frame.

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rooms/client/client_config.hpp"
#include "rooms/client/transport.hpp"
#include "runtime/event.hpp"
#include "runtime/value.hpp"

namespace rt {
class Runtime;
}

namespace rooms {

/// A room as the client knows it. Variables are typed records or arrays of them.
class Room {
public:
    std::string name;
    int userCount = 0;
    int maxUsers = 0;
    rt::Record variables;
    /// The variable `name`, undefined when the server has not set it.
    const rt::Value& getVariable(const std::string& var) const { return variables.get(var); }
};

/// A user seen in a joined room (the player's own entry included).
class User {
public:
    std::string name;
    rt::Record variables;
    const rt::Value& getVariable(const std::string& var) const { return variables.get(var); }
};

/// What the client reports. Which members are set depends on the type.
struct ClientEvent : rt::Event {
    using rt::Event::Event;
    bool success = true;
    std::string error;
    std::shared_ptr<Room> room;
    std::string cmd;
    rt::Record params;
};

class RoomClient : public rt::EventDispatcher, public std::enable_shared_from_this<RoomClient> {
public:
    static inline const std::string CONNECTION = "connection";  ///< success or error
    static inline const std::string LOGIN = "login";
    static inline const std::string LOGIN_ERROR = "loginError";  ///< error
    static inline const std::string ROOM_JOIN = "roomJoin";      ///< room
    static inline const std::string ROOM_JOIN_ERROR = "roomJoinError";
    static inline const std::string ROOM_ADD = "roomAdd";                       ///< room
    static inline const std::string EXTENSION_RESPONSE = "extensionResponse";  ///< cmd, params
    static inline const std::string LOGOUT = "logout";
    static inline const std::string CONNECTION_LOST = "connectionLost";  ///< error
    /// Someone entered or left the joined room, or a member's variables changed.
    static inline const std::string USERS_CHANGE = "usersChange";
    static inline const std::string ROOM_VARIABLES_CHANGE = "roomVariablesChange";  ///< room

    /// Make it with std::make_shared: the runtime's pump holds it weakly.
    explicit RoomClient(rt::Runtime& rt);
    ~RoomClient() override;

    /// Reads the configuration and connects: by socket, else (when allowed) by the HTTP
    /// tunnel. A file that cannot be read reports CONNECTION with its error.
    void loadConfig(const std::filesystem::path& file);
    /// Connects with a configuration at hand.
    void connect(const ClientConfig& config);

    void login(const std::string& user, const std::string& password, const std::string& zone);
    void joinRoom(const std::string& name);
    /// `room` null: a zone-level request.
    void sendXtMessage(const std::string& cmd, const rt::Record& params, const std::shared_ptr<Room>& room);
    void logout();
    /// Logs out and closes once the server confirms (or after two seconds), even when the
    /// owner drops this client at once; no events follow.
    void logoutAndClose();
    /// Closes the connection without further events.
    void disconnect();

    /// Known rooms in the order the server made them (the lobby room included).
    std::vector<std::shared_ptr<Room>> getRoomList() const { return rooms_; }
    std::shared_ptr<Room> getRoomByName(const std::string& name) const;
    std::shared_ptr<User> getUserByName(const std::string& name) const;
    /// The members of the room joined last, the player included, by name.
    std::vector<std::shared_ptr<User>> getUserList() const;

    bool isConnected() const { return connected_; }
    /// Whether the socket failed and the tunnel carries the link.
    bool isTunnelled() const { return tunnelled_; }
    const ClientConfig& config() const { return config_; }
    /// Requests sent and not yet acknowledged by the server.
    int pendingRequests() const { return static_cast<int>(sent_ - shared_->acked); }

private:
    void attachPump();
    void holdWhileLingering();
    void send(rt::Record request);
    void pump(bool settle);
    void handle(const rt::Record& m);
    void report(ClientEvent& e);
    void usersChanged();
    std::shared_ptr<Room> upsertRoom(const rt::Value& record);
    void openTransport(bool tunnel);
    TransportSink makeSink();

    rt::Runtime& rt_;
    std::weak_ptr<const int> runtimeAlive_;  // the app-wide link may outlive the runtime at exit
    ClientConfig config_;
    std::unique_ptr<Transport> transport_;
    struct Inbound {
        enum Kind { Opened, Message, Closed } kind;
        bool ok = true;
        std::string error;
        rt::Record message;
    };
    // Filled by the transport, emptied by pump(): nothing is reported from inside the transport.
    struct Shared {
        std::deque<Inbound> inbox;
        std::uint64_t acked = 0;
        bool hello = false;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<std::shared_ptr<Room>> rooms_;
    std::unordered_map<std::string, std::shared_ptr<Room>> roomsByName_;  // a room list of thousands is upserted whole
    std::map<std::string, std::shared_ptr<User>> users_;
    std::uint64_t sent_ = 0;
    bool lingering_ = false;  // logging out: the runtime's pump holds the client until it closes
    double lingerUntilMs_ = 0;
    double lastSentMs_ = 0;
    bool connected_ = false, tunnelled_ = false, pumpAttached_ = false, closed_ = false;
};

}  // namespace rooms
