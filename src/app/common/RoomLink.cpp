/*
 * Takes a launch through a chain of client events: configuration load, connection, zone login,
 * lobby join. One shared timer limits whichever step is pending. After CONNECTED the chain stops
 * until a caller hands in a name through userNameReceive, and the handlers take over again from
 * there. Once the lobby is joined, further joins set the table room, and extension answers are
 * passed to the app bus. Trouble ends in fail(), which keeps the first reason, tells listeners and
 * then tidies the lobby screen.
 */
#include "common/RoomLink.hpp"

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "runtime/list_control.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

using rooms::ClientEvent;
using rooms::RoomClient;

namespace {
rt::Runtime& runtime_of_stage() {
    rt::Clip* root = Globe::self().realStage;
    // The runtime is bound to a reference in the constructor's initializer list, so there is no
    // null state to fall back on and a missing stage has to throw.
    if (!root || !root->runtime()) throw std::logic_error("RoomLink made before the stage is up");
    return *root->runtime();
}
}  // namespace

RoomLink::RoomLink() : rt_(runtime_of_stage()), runtimeAlive_(rt_.lifetime()) {
    start(rt_.settings().get("room_config"));
}

RoomLink::RoomLink(rt::Runtime& rt, const std::string& configFile) : rt_(rt), runtimeAlive_(rt.lifetime()) {
    start(configFile);
}

RoomLink::~RoomLink() {
    // The timer's closure and the client's listeners both hold a bare `this`, so both have to be
    // gone before the members are.
    stepsDone();
    client_->detachAll(this);
}

void RoomLink::stepStarted(const std::string& step) {
    stepsDone();
    int seconds = rt_.settings().getInt("launch_step_seconds");
    // A setting of zero or below counts as unset: 0 becomes 10, and the timer then runs 10 * 1000
    // = 10000 ms.
    if (seconds <= 0) seconds = 10;
    // The destructor cancels the timer, so `this` is alive whenever it fires.
    stepTimer_ = rt_.delayedCall(seconds * 1000.0, [this, step, seconds] {
        // The timer has fired already, so its id is cleared first and the stepsDone() inside
        // fail() finds nothing to cancel.
        stepTimer_ = 0;
        const std::string late = "no answer to the " + step + " in " + std::to_string(seconds) + " s";
        fail("the room server gave " + late, late);
    });
}

void RoomLink::stepsDone() {
    // When the runtime has gone, rt_ refers to a dead object, so the scheduler is not touched and
    // only the id is forgotten.
    if (stepTimer_ && !runtimeAlive_.expired()) rt_.scheduler().cancel(stepTimer_);
    stepTimer_ = 0;
}

void RoomLink::start(const std::string& configFile) {
    client_ = std::make_shared<RoomClient>(rt_);
    // The listeners go on before loadConfig, because the client connects by itself from there and
    // no later call offers a place to add them.
    client_->addEventListener(RoomClient::CONNECTION, this, &RoomLink::onConnection);
    client_->addEventListener(RoomClient::LOGIN, this, &RoomLink::onLogin);
    client_->addEventListener(RoomClient::LOGIN_ERROR, this, &RoomLink::onLoginError);
    client_->addEventListener(RoomClient::ROOM_JOIN, this, &RoomLink::onRoomJoin);
    client_->addEventListener(RoomClient::ROOM_JOIN_ERROR, this, &RoomLink::onRoomJoinError);
    client_->addEventListener(RoomClient::ROOM_ADD, this, &RoomLink::onRoomAdd);
    client_->addEventListener(RoomClient::EXTENSION_RESPONSE, this, &RoomLink::onExtension);
    client_->addEventListener(RoomClient::LOGOUT, this, &RoomLink::onLogout);
    client_->addEventListener(RoomClient::CONNECTION_LOST, this, &RoomLink::onConnectionLost);
    stepStarted("connection");
    client_->loadConfig(configFile);
}

void RoomLink::announce(const std::string& type) {
    rt::Event e(type);
    dispatchEvent(e);
}

void RoomLink::userNameReceive(const std::string& userName, const std::string& zoneName) {
    // This limit covers the ticket call and the login together, since it is not restarted when the
    // ticket arrives.
    stepStarted("zone login");
    // The room server takes the name only with the web host's ticket for this signed-in
    // player: it goes in the login's password field.
    // Without one (no web host that issues them) the login goes out bare, and a room server
    // that asks for tickets refuses it.
    std::weak_ptr<RoomLink> self = weak_from_this();
    // Only a weak pointer is captured, so a ticket call still under way does not keep a dropped
    // link alive; its late answer then does nothing.
    auto login = [self, userName, zoneName](const std::string& ticket) {
        auto link = self.lock();
        if (!link || link->loggedOut_) return;
        // The ticket's answer took the gateway's overlay down; the launch still waits on the
        // room server, so the lobby beneath must stay covered.
        if (link->stepTimer_)
            if (rt::Clip* root = Globe::self().realStage)
                if (auto* block = root->getChildByName("block_mc")) block->visible = true;
        link->client_->login(userName, ticket, zoneName);
    };
    // Both outcomes end in the same login closure: a failed call, or an answer whose ticket is not
    // a string, logs in with an empty password.
    call_once(
        "palvena/palvena_blackjack/roomTicket", rt::Record{{"userName", userName}},
        [login](const rt::Record& answer) {
            const rt::Value& ticket = answer.get("ticket");
            login(ticket.is_string() ? ticket.as_string() : "");
        },
        [login] { login(""); });
}

// Fills two lists that differ on purpose: roomList keeps the lobby, which linkData counts, while
// roomList_DP leaves it out, as it is no table to pick.
void RoomLink::rebuildList() {
    roomList_DP.clear();
    roomList = client_->getRoomList();
    for (const auto& room : roomList) {
        if (room->name == lobbyRoom) continue;
        // A room "T1" with 2 users of 5 reads "T1(2)/(5)". The plain name travels beside it as
        // roomName, so nobody has to parse the label.
        std::string label = room->name + "(" + std::to_string(room->userCount) + ")/(" +
                            std::to_string(room->maxUsers) + ")";
        roomList_DP.push_back(rt::Record{{"label", label}, {"roomName", room->name}, {"userCount", room->userCount}});
    }
    // The vectors are up to date even when the stage or its list is missing; only the display is
    // then skipped.
    if (rt::Clip* root = Globe::self().realStage)
        if (auto* panel = root->getChildByName("selectionList_mc"))
            if (auto* list = dynamic_cast<rt::ListControl*>(panel->getChildByName("roomList")))
                list->setItems(roomList_DP);
}

void RoomLink::parkRoomList(rt::Element& panel) {
    panel.x = 963.55;
    panel.y = 274.15;
    panel.visible = false;
}

void RoomLink::linkData() {
    rebuildList();
    // A count of 1 means that only the lobby is there. The announcement below does not wait for
    // the new room, which reaches the list through onRoomAdd.
    if (roomList.size() == 1) client_->sendXtMessage("createRoom", rt::Record{}, nullptr);
    announce(LINK_ROOM_LIST);
}

void RoomLink::joinLinkRoom(const std::string& roomName) {
    client_->joinRoom(roomName);
}

void RoomLink::server_request(const rt::Record& request) {
    rt::Record params;
    params.set("request", rt::to_text(request.get("request_CMD")));
    // The value of item1 becomes the key: item1 "bet" with params1 50 sends bet = 50 beside
    // "request". The value is sent as an integer.
    params.set(rt::to_text(request.get("item1")), rt::to_int(request.get("params1")));
    client_->sendXtMessage(rt::to_text(request.get("extension")), params, Globe::self().current_Room);
}

void RoomLink::link_logout() {
    // Set before closing, so that a connection loss caused by the logout is not reported as a
    // failure and a late ticket no longer logs in.
    loggedOut_ = true;
    client_->logoutAndClose();
}

void RoomLink::onConnection(ClientEvent& e) {
    if (!e.success) return fail(e.error, "the room server cannot be reached");
    // The connection's time limit is left running here; it ends when userNameReceive starts the
    // next step.
    announce(CONNECTED);
}

void RoomLink::onLogin(ClientEvent&) {
    stepStarted("lobby join");
    client_->joinRoom(lobbyRoom);
}

void RoomLink::onLoginError(ClientEvent& e) {
    fail("the room server refused the login: " + e.error, "the room server refused the login");
}

void RoomLink::onRoomJoin(ClientEvent& e) {
    link_Room = e.room;
    if (e.room && e.room->name == lobbyRoom) {
        // Never reset, so from here on a refused join is only logged and no longer fails the link.
        inLobby_ = true;
        stepsDone();
        announce(ROOM_JOIN);
    } else {
        Globe::self().current_Room = e.room;
        announce(LINK_GAME_JOINED);
    }
}

void RoomLink::onRoomJoinError(ClientEvent& e) {
    // Without the lobby room the launch cannot go on; a table room refused leaves the list up.
    if (!inLobby_) return fail("the room server refused the lobby: " + e.error, "the room server refused the lobby");
    rt::log::info("room join failed: " + e.error);
}

void RoomLink::onRoomAdd(ClientEvent&) {
    rebuildList();
}

void RoomLink::onExtension(ClientEvent& e) {
    // Only the command's name goes on the bus; the answer's data is not in this record.
    Globe::self().custom_dispatcher.getData(rt::Record{{"cmd", e.cmd}, {"message", link_response}});
}

void RoomLink::onLogout(ClientEvent&) {
    rt::log::debug("room server: logged out");
}

void RoomLink::onConnectionLost(ClientEvent& e) {
    if (!loggedOut_) fail("the connection to the room server was lost: " + e.error, "the connection was lost");
}

void RoomLink::fail(const std::string& why, const std::string& shown) {
    // The first failure wins: if the timer has reported a late login, a connection loss after it
    // changes neither the reason nor the screen.
    if (!failure_.empty() || loggedOut_) return;
    failure_ = why;
    stepsDone();
    rt::log::info("blackjack: " + why);
    auto keep = shared_from_this();  // the lobby drops the link while this runs
    announce(LINK_FAILED);
    Globe& g = Globe::self();
    // A listener of LINK_FAILED may have dropped or replaced the global link; the screen is then
    // no longer this link's to change.
    if (g.Global_Link.get() != this) return;
    // Back to the lobby: no overlay left up, no room list left on screen, a word for the player.
    if (rt::Clip* root = g.realStage) {
        if (auto* block = root->getChildByName("block_mc")) block->visible = false;
        if (auto* panel = root->getChildByName("selectionList_mc")) parkRoomList(*panel);
        // The wording follows how far the visit got: no table yet means not available, a table
        // with a stake above 0 names the coins returned, and a table with no stake only reports
        // the loss.
        if (auto* msg = dynamic_cast<rt::TextField*>(root->getChildByName("msg_txt")))
            msg->text = !g.table_obj     ? "Blackjack is not available (" + shown + "). Try again later."
                        : stakeInPlay > 0 ? "The table was lost mid-hand. A hand it could not finish is void: its " +
                                                Globe::coinsText(stakeInPlay) + " staked comes back to you."
                                          : "The blackjack table lost its connection. Please try again later.";
    }
    g.custom_dispatcher.getData(rt::Record{{"message", "Close Blackjack"}});
}
