#pragma once
// The room world: zones, the lobby room, table rooms, users and their variables. It reads the
// requests of connected peers and sends what follows from them; all of it runs on one thread.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "peer.hpp"
#include "room_list_frames.hpp"
#include "runtime/value.hpp"

namespace roomserver {

class Room;
class RoomExtension;

class User {
public:
    std::string name;
    Peer* peer = nullptr;
    Room* room = nullptr;
    rt::Record variables;
};

class Room {
public:
    int id = 0;  ///< its place in the world's room list
    std::string name;
    int maxUsers = 0;
    rt::Record variables;
    std::vector<User*> members;
    std::unique_ptr<RoomExtension> extension;
    bool isLobby() const { return extension == nullptr; }
    /// Whether members learn of each other (enter, leave, variables). The lobby holds everyone
    /// who looks at the table list: there only its user count is shown, and pushing every
    /// entry to every member would cost each entry as much as the lobby is full.
    bool sharesMembers() const { return !isLobby(); }
    bool full() const { return static_cast<int>(members.size()) >= maxUsers; }
};

/// Timers of the world's thread (Asio in the server, a hand-driven clock in tests).
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t schedule(double ms, std::function<void()> fn) = 0;
    virtual void cancel(std::uint64_t id) = 0;
};

/// A settled hand as the room server reports it to the web host.
struct HandReport {
    std::string player;
    std::string handId;
    std::string room;
    int baseStake = 0;  ///< the bet the hand began with
    int staked = 0;     ///< everything staked: doubles, the split hand and insurance included
    int returned = 0;  ///< insurance included
    int insurance = 0; ///< the part of `returned` that insurance paid
    std::string outcome;
};

/// Sends hand reports on; `done` runs on the world's thread once the web host answered (or
/// the report failed), so results go out only after their money is on record.
class HandReporter {
public:
    virtual ~HandReporter() = default;
    virtual void report(std::vector<HandReport> hands, std::function<void()> done) = 0;
};

/// What a room's game extension may do.
class RoomExtension {
public:
    virtual ~RoomExtension() = default;
    virtual void onRequest(User& user, const std::string& cmd, const rt::Record& params) = 0;
    virtual void onUserLeave(User& user) = 0;
};

struct WorldConfig {
    std::string zone = "BlackJack";
    int tableSeats = 5;
    int maxTables = 500;
    /// Table rooms made at start (the lobby is always there).
    int tables = 1;
};

class World {
public:
    using ExtensionFactory = std::function<std::unique_ptr<RoomExtension>(World&, Room&)>;
    World(WorldConfig config, Clock& clock, ExtensionFactory tables);
    ~World();

    /// A new connection: it is greeted at once.
    void connected(Peer& peer);
    /// One request of `peer`. A request that is not one of ours closes the connection.
    void request(Peer& peer, const rt::Record& message);
    /// The connection is gone: the user leaves its room and the zone.
    void disconnected(Peer& peer);

    // For extensions.
    void setUserVariables(User& user, const rt::Record& vars);
    void setRoomVariables(Room& room, const rt::Record& vars);
    void answer(User& user, const std::string& cmd, const rt::Record& params = {});
    /// Called while a request is handled: its ack waits until the returned call runs (work the
    /// request started finishes later, and a client that waits for acks sees all of it).
    std::function<void()> deferAck();
    Clock& clock() { return clock_; }

    Room* room(const std::string& name);
    const std::vector<std::unique_ptr<Room>>& rooms() const { return rooms_; }
    std::size_t userCount() const { return users_.size(); }
    static inline const std::string lobbyName = "The Lobby";

private:
    void send(Peer& peer, const rt::Record& message);
    void broadcast(const std::vector<User*>& to, const rt::Record& message, const User* except = nullptr);
    void refuse(Peer& peer, const std::string& why);
    void login(Peer& peer, const rt::Record& m);
    void join(User& user, const std::string& roomName);
    void leaveRoom(User& user);
    void extension(User& user, const rt::Record& m);
    void logout(User& user);
    Room& addTable();
    void sendRoomList(Peer& peer);
    /// After a user entered or left `room`: the room list and the count of free tables follow.
    void membersChanged(const Room& room, bool wasFull);
    bool freeTable() const { return freeTables_ > 0; }

    WorldConfig config_;
    Clock& clock_;
    ExtensionFactory makeTable_;
    std::vector<std::unique_ptr<Room>> rooms_;
    std::unordered_map<std::string, Room*> roomsByName_;
    RoomListFrames roomList_;
    int freeTables_ = 0;
    std::map<std::string, std::unique_ptr<User>> users_;
    std::set<Peer*> live_;
    Peer* handling_ = nullptr;
    rt::Value handlingSeq_;
    bool ackDeferred_ = false;
    int nextRoomId_ = 0;
    int nextTable_ = 1;
};

/// A room record as clients receive it: name, users, max (and vars when asked).
rt::Record room_record(const Room& room, bool withVars);

}  // namespace roomserver
