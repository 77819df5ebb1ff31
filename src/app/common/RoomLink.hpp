#pragma once
// The link to the room server that deals the blackjack tables: configures the client from
// config_xml/config.xml, logs in to a zone, enters the lobby room, lists the table rooms on
// the root clip's selectionList_mc, joins the room picked, carries the table's requests and
// puts every extension answer on the app bus as {cmd, message: link_response}.

#include <memory>
#include <string>
#include <vector>

#include "rooms/client/room_client.hpp"
#include "runtime/event.hpp"
#include "runtime/value.hpp"

namespace rt {
class Runtime;
}

class RoomLink : public rt::EventDispatcher, public std::enable_shared_from_this<RoomLink> {
public:
    static inline const std::string CONNECTED = "connected";
    static inline const std::string ROOM_JOIN = "roomjoin";
    static inline const std::string LINK_GAME_JOINED = "linkgamejoin";
    static inline const std::string LINK_ROOM_LIST = "linkroomlist";
    /// The link cannot serve the visit (server down, login refused, connection lost): the
    /// player is taken back to the lobby with `failure()` in its message line.
    static inline const std::string LINK_FAILED = "linkfailed";
    /// The bus message of every extension answer.
    static inline const std::string link_response = "link_response";
    static inline const std::string lobbyRoom = "The Lobby";

    /// Builds the client and lets it read the configuration; it connects by itself. Uses the
    /// runtime of Globe::self().realStage, and the file the setting `room_config` names.
    RoomLink();
    /// The same on a given runtime and configuration file (tests).
    RoomLink(rt::Runtime& rt, const std::string& configFile);
    ~RoomLink() override;

    /// Moves the root's room list off the stage and hides it (its dimmer reaches further than
    /// the panel, so the parked list would still shade the stage's right edge).
    static void parkRoomList(rt::Element& panel);

    /// Asks the web host for a room ticket for `userName`, then logs in with it to `zoneName`.
    void userNameReceive(const std::string& userName, const std::string& zoneName);
    /// Rebuilds the room list, asks for a table room when only the lobby room exists, then
    /// announces LINK_ROOM_LIST.
    void linkData();
    void joinLinkRoom(const std::string& roomName);
    /// Sends one table request: {extension, request_CMD, item1, params1}.
    void server_request(const rt::Record& request);
    void link_logout();

    rooms::RoomClient& link_client() { return *client_; }
    /// The room entered last.
    std::shared_ptr<rooms::Room> link_Room;
    /// The player's own user entry (set by the hand parser).
    std::shared_ptr<rooms::User> link_user;
    std::vector<std::shared_ptr<rooms::Room>> roomList;
    /// Items of the room-selection list: {label, roomName, userCount}.
    std::vector<rt::Record> roomList_DP;
    /// What the player has staked on the hand in play (0: none): a link lost meanwhile says
    /// what becomes of it.
    std::int64_t stakeInPlay = 0;

    /// Why the link failed (for LINK_FAILED); empty while it works.
    const std::string& failure() const { return failure_; }

private:
    void start(const std::string& configFile);
    void rebuildList();
    void announce(const std::string& type);
    /// `why` goes to the log; `shown`, short enough for the lobby's message line, to the player.
    void fail(const std::string& why, const std::string& shown);
    /// Starts the time limit of a launch step (connect, zone login, lobby join); past it the
    /// link fails. One step at a time: a new one replaces the one before.
    void stepStarted(const std::string& step);
    /// The launch is through (the lobby room joined): no limit runs any more.
    void stepsDone();
    void onConnection(rooms::ClientEvent& e);
    void onLogin(rooms::ClientEvent& e);
    void onLoginError(rooms::ClientEvent& e);
    void onRoomJoin(rooms::ClientEvent& e);
    void onRoomJoinError(rooms::ClientEvent& e);
    void onRoomAdd(rooms::ClientEvent& e);
    void onExtension(rooms::ClientEvent& e);
    void onLogout(rooms::ClientEvent& e);
    void onConnectionLost(rooms::ClientEvent& e);

    rt::Runtime& rt_;
    /// The link may outlive its runtime (held by Globe); its timer is then gone with it.
    std::weak_ptr<const int> runtimeAlive_;
    std::shared_ptr<rooms::RoomClient> client_;
    std::string failure_;
    bool loggedOut_ = false;
    bool inLobby_ = false;
    std::uint64_t stepTimer_ = 0;
};
