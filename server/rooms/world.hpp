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
    std::int64_t baseStake = 0;  ///< the bet the hand began with
    std::int64_t staked = 0;     ///< everything staked: doubles, the split hand and insurance included
    std::int64_t returned = 0;   ///< insurance included
    std::int64_t insurance = 0;  ///< the part of `returned` that insurance paid
    /// "returned", "lost", "surrendered", "forfeited", or "void": never played to the end,
    /// every stake the web host took for it goes back.
    std::string outcome;
    /// The commitment to the seed of the shoe the hand was dealt from, and the hand's log:
    /// the shoe's decks, each decision with the cards it drew (shoe position = suit:rank), then
    /// the dealer's ("decks:6 deal:12=1:10,13=2:9 hit:15=3:2 stand dealer:14=4:7,16=1:10"; a
    /// card put on top by a test has position -1).
    std::string shoeHash, log;
    /// The last shoe seed this table revealed (at its reshuffle), and its commitment.
    std::string revealedHash, revealedSeed;
    /// Extra steps ("double", "split", "insurance") the table asked a stake for and did not play
    /// without hearing it taken (the answer was lost, or is still on its way): whatever the web
    /// host took for them goes back, and `staked` leaves them out.
    std::vector<std::string> withdrawn;
};

/// What the web host made of a hand's report, as far as the table knows it yet.
struct Settlement {
    bool settled = false;    ///< booked; false: still on its way (or set aside)
    std::int64_t coins = -1; ///< the player's balance after it; -1: not known
};

/// Sends hand reports on. Each is kept on disk before this returns, so no result is shown for
/// a hand whose report could still be lost; `done` runs on the world's thread once its first
/// attempt has ended.
class HandReporter {
public:
    virtual ~HandReporter() = default;
    virtual void report(HandReport hand, std::function<void(Settlement)> done) = 0;
};

/// One stake the table asks the web host to take before it plays what the stake pays for.
struct StakeAsk {
    std::string player, handId, room;
    std::string step;  ///< "bet", "double", "split", "insurance"
    std::int64_t amount = 0;
};
struct StakeAnswer {
    enum Result { Taken, NotEnoughCoins, Unavailable } result = Unavailable;
    std::int64_t coins = -1;  ///< the balance after it; -1: not known
};

/// Takes stakes at the web host; `then` runs on the world's thread. A bet's hand is recorded
/// as open (on disk) before it is asked, so a stop before its settlement returns its stakes.
class StakeTaker {
public:
    virtual ~StakeTaker() = default;
    virtual void take(const StakeAsk& ask, std::function<void(StakeAnswer)> then) = 0;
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
    /// The key room tickets are signed with; empty: logins are taken without one (a room
    /// server with no web host, where nothing is played for coins).
    std::string ticketKey;
    /// A connection that has not logged in by then is closed.
    double loginMs = 5000;
    /// Connections not logged in that one address may hold at once.
    std::size_t anonymousPerAddress = 64;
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
    struct DeferredAck {
        Peer* peer;
        rt::Value seq;
        int waits = 0;
        bool sent = false;
    };
    /// A held ack: calling it (once) releases its hold.
    struct Ack {
        World* world = nullptr;
        std::shared_ptr<DeferredAck> pending;
        std::shared_ptr<bool> once;
        void operator()() const;
    };
    /// Called while a request is handled: its ack waits until the returned call runs (work the
    /// request started finishes later, and a client that waits for acks sees all of it).
    Ack deferAck();
    /// Runs `work` (the later part of a request) so that what it defers holds `ack` too.
    void within(const Ack& ack, const std::function<void()>& work);
    Clock& clock() { return clock_; }
    /// The server is stopping: the connections that close from now on were not left by their
    /// players, so a hand in play is not theirs to forfeit.
    void stopping() { stopping_ = true; }
    bool isStopping() const { return stopping_; }

    Room* room(const std::string& name);
    const std::vector<std::unique_ptr<Room>>& rooms() const { return rooms_; }
    std::size_t userCount() const { return users_.size(); }
    static inline const std::string lobbyName = "The Lobby";

private:
    void send(Peer& peer, const rt::Record& message);
    void broadcast(const std::vector<User*>& to, const rt::Record& message, const User* except = nullptr);
    void refuse(Peer& peer, const std::string& why);
    void handleRequest(Peer& peer, const rt::Record& message);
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
    void countAnonymous(Peer& peer, int delta);
    std::map<std::string, std::size_t> anonymous_;  // by address
    std::map<Peer*, std::uint64_t> counted_;         // peers in anonymous_, by connection serial
    std::uint64_t connections_ = 0;
    Peer* handling_ = nullptr;
    rt::Value handlingSeq_;
    bool ackDeferred_ = false;
    bool stopping_ = false;
    std::shared_ptr<DeferredAck> deferred_;  // the ext request being handled
    int nextRoomId_ = 0;
    int nextTable_ = 1;
};

/// A room record as clients receive it: name, users, max (and vars when asked).
rt::Record room_record(const Room& room, bool withVars);

}  // namespace roomserver
