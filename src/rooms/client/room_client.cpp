#include "rooms/client/room_client.hpp"

#include "rooms/frame.hpp"
#include "rooms/protocol.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rooms {

namespace p = proto;

RoomClient::RoomClient(rt::Runtime& rt) : rt_(rt), runtimeAlive_(rt.lifetime()) {}

RoomClient::~RoomClient() {
    if (pumpAttached_ && !runtimeAlive_.expired()) rt_.removePump(this);
    if (transport_) transport_->close();
}

void RoomClient::attachPump() {
    if (pumpAttached_) return;
    pumpAttached_ = true;
    std::weak_ptr<RoomClient> weak = weak_from_this();
    rt_.addPump(this, [weak](bool settle) {
        if (auto self = weak.lock()) self->pump(settle);  // held: a handler may drop the last owner
    });
}

void RoomClient::holdWhileLingering() {
    // The runtime keeps a logging-out client until the server confirms, and drops it with
    // itself if it goes first, so nothing outlives it in a cycle.
    pumpAttached_ = true;
    rt_.addPump(this, [self = shared_from_this()](bool settle) { self->pump(settle); });
}

void RoomClient::loadConfig(const std::filesystem::path& file) {
    ClientConfig c;
    if (auto err = load_client_config(file, c)) {
        rt::log::error("room client: " + *err);
        attachPump();
        shared_->inbox.push_back({Inbound::Opened, false, *err, {}});
        return;
    }
    connect(c);
}

void RoomClient::connect(const ClientConfig& config) {
    config_ = config;
    attachPump();
    openTransport(false);
}

TransportSink RoomClient::makeSink() {
    std::weak_ptr<Shared> box = shared_;
    TransportSink s;
    s.opened = [box](bool ok, const std::string& err) {
        if (auto b = box.lock()) b->inbox.push_back({Inbound::Opened, ok, err, {}});
    };
    s.message = [box](rt::Record m) {
        auto b = box.lock();
        if (!b) return;
        if (rt::message_is(m.get("ev"), p::kAck)) ++b->acked;
        if (rt::message_is(m.get("ev"), p::kHello)) b->hello = true;
        b->inbox.push_back({Inbound::Message, true, "", std::move(m)});
    };
    s.closed = [box](const std::string& reason) {
        if (auto b = box.lock()) b->inbox.push_back({Inbound::Closed, false, reason, {}});
    };
    return s;
}

void RoomClient::openTransport(bool tunnel) {
    tunnelled_ = tunnel;
    if (config_.debug)
        rt::log::debug("room client: connecting to " + config_.ip + ":" +
                       std::to_string(tunnel ? config_.httpPort : config_.port) + (tunnel ? " (HTTP tunnel)" : ""));
    transport_ = tunnel ? make_tunnel_transport(rt_.http(), rt_.scheduler(), config_.ip, config_.httpPort,
                                                config_.httpPollMs, makeSink())
                        : make_socket_transport(config_.ip, config_.port, makeSink());
}

void RoomClient::send(rt::Record request) {
    if (!connected_ || closed_) {
        rt::log::debug("room client: not connected; dropped " + rt::to_text(request.get("op")));
        return;
    }
    lastSentMs_ = rt_.scheduler().nowMs();
    if (!rt::message_is(request.get("op"), p::kPing)) request.set("seq", static_cast<int>(++sent_));
    try {
        transport_->send(request);
    } catch (const FrameError& e) {
        --sent_;
        rt::log::error(std::string("room client: request not sent: ") + e.what());
    }
}

void RoomClient::login(const std::string& user, const std::string& password, const std::string& zone) {
    send({{"op", p::kLogin}, {"zone", zone}, {"user", user}, {"pass", password}});
}

void RoomClient::joinRoom(const std::string& name) {
    send({{"op", p::kJoin}, {"room", name}});
}

void RoomClient::sendXtMessage(const std::string& cmd, const rt::Record& params, const std::shared_ptr<Room>& room) {
    rt::Record r{{"op", p::kExt}, {"cmd", cmd}, {"params", params}};
    if (room) r.set("room", room->name);
    send(std::move(r));
}

void RoomClient::logout() {
    send({{"op", p::kLogout}});
}

void RoomClient::logoutAndClose() {
    if (!connected_ || closed_) return disconnect();
    logout();
    lingering_ = true;
    holdWhileLingering();
    lingerUntilMs_ = rt_.scheduler().nowMs() + 2000;
}

void RoomClient::disconnect() {
    closed_ = true;
    connected_ = false;
    if (transport_) transport_->close();
    shared_->inbox.clear();
}

std::shared_ptr<Room> RoomClient::getRoomByName(const std::string& name) const {
    auto it = roomsByName_.find(name);
    return it == roomsByName_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<User>> RoomClient::getUserList() const {
    std::vector<std::shared_ptr<User>> out;
    for (const auto& [name, u] : users_) out.push_back(u);
    return out;
}

void RoomClient::usersChanged() {
    ClientEvent e(USERS_CHANGE);
    report(e);
}

std::shared_ptr<User> RoomClient::getUserByName(const std::string& name) const {
    auto it = users_.find(name);
    return it == users_.end() ? nullptr : it->second;
}

void RoomClient::pump(bool settle) {
    if (transport_ && !closed_) {
        transport_->pump(settle, [this] { return !shared_->hello || pendingRequests() > 0; });
    }
    // An idle link says it is still there, well before the server's idle limit.
    if (connected_ && !closed_ && rt_.scheduler().nowMs() - lastSentMs_ > 15000) send({{"op", p::kPing}});
    if (lingering_) {
        // Logging out: only the confirmation matters now.
        bool done = closed_ || rt_.scheduler().nowMs() >= lingerUntilMs_;
        for (const auto& in : shared_->inbox)
            done = done || in.kind == Inbound::Closed || rt::message_is(in.message.get("ev"), p::kLogoutOk);
        shared_->inbox.clear();
        if (done) {
            disconnect();
            lingering_ = false;
            pumpAttached_ = false;
            attachPump();  // lets go of the hold; this frame's copy of the pump keeps it until it returns
        }
        return;
    }
    while (!shared_->inbox.empty() && !closed_) {
        Inbound in = std::move(shared_->inbox.front());
        shared_->inbox.pop_front();
        switch (in.kind) {
        case Inbound::Opened:
            if (!in.ok && !tunnelled_ && config_.httpTunnel && transport_) {
                rt::log::info("room client: " + in.error + "; trying the HTTP tunnel");
                openTransport(true);
                break;
            }
            if (!in.ok) {
                closed_ = true;
                rt::log::info("room client: " + in.error);
                ClientEvent e(CONNECTION);
                e.success = false;
                e.error = in.error;
                report(e);
            }
            // A successful open waits for the server's hello: only then is a login heard.
            break;
        case Inbound::Message:
            handle(in.message);
            break;
        case Inbound::Closed: {
            bool was = connected_;
            connected_ = false;
            closed_ = true;
            rt::log::info("room client: connection lost: " + in.error);
            if (was) {
                ClientEvent e(CONNECTION_LOST);
                e.error = in.error;
                report(e);
            } else {
                ClientEvent e(CONNECTION);
                e.success = false;
                e.error = in.error;
                report(e);
            }
            break;
        }
        }
    }
}

void RoomClient::report(ClientEvent& e) {
    dispatchEvent(e);
}

std::shared_ptr<Room> RoomClient::upsertRoom(const rt::Value& v) {
    std::string name = rt::to_text(v[p::kName]);
    if (name.empty() || !v.is_record()) return nullptr;
    auto room = getRoomByName(name);
    if (!room) {
        room = std::make_shared<Room>();
        room->name = name;
        rooms_.push_back(room);
        roomsByName_[name] = room;
    }
    if (v[p::kUsers].is_number()) room->userCount = rt::to_int(v[p::kUsers]);
    if (v[p::kMax].is_number()) room->maxUsers = rt::to_int(v[p::kMax]);
    if (v[p::kVars].is_record())
        for (const auto& [k, val] : v[p::kVars].as_record().fields()) room->variables.set(k, val);
    return room;
}

namespace {
void merge_vars(rt::Record& into, const rt::Value& vars) {
    if (!vars.is_record()) return;
    for (const auto& [k, val] : vars.as_record().fields()) {
        if (val.is_null())
            into.erase(k);
        else
            into.set(k, val);
    }
}
}  // namespace

void RoomClient::handle(const rt::Record& m) {
    const rt::Value& ev = m.get("ev");
    if (config_.debug && !rt::message_is(ev, p::kAck)) rt::log::debug("room client: " + rt::to_text(ev));
    if (rt::message_is(ev, p::kHello)) {
        connected_ = true;
        ClientEvent e(CONNECTION);
        report(e);
    } else if (rt::message_is(ev, p::kLoginOk)) {
        ClientEvent e(LOGIN);
        report(e);
    } else if (rt::message_is(ev, p::kLoginFailed)) {
        ClientEvent e(LOGIN_ERROR);
        e.success = false;
        e.error = rt::to_text(m.get("error"));
        report(e);
    } else if (rt::message_is(ev, p::kJoined)) {
        auto room = upsertRoom(m.get("room"));
        if (!room) return;
        users_.clear();  // one room at a time: the last one's members are gone from view
        if (m.get("users").is_list())
            for (const auto& u : m.get("users").as_list()) {
                auto user = std::make_shared<User>();
                user->name = rt::to_text(u[p::kName]);
                merge_vars(user->variables, u[p::kVars]);
                users_[user->name] = user;
            }
        ClientEvent e(ROOM_JOIN);
        e.room = room;
        report(e);
        usersChanged();
    } else if (rt::message_is(ev, p::kJoinFailed)) {
        ClientEvent e(ROOM_JOIN_ERROR);
        e.success = false;
        e.error = rt::to_text(m.get("error"));
        report(e);
    } else if (rt::message_is(ev, p::kRoomAdded)) {
        bool known = getRoomByName(rt::to_text(m.get("room")[p::kName])) != nullptr;
        auto room = upsertRoom(m.get("room"));
        if (!room || known) return;
        ClientEvent e(ROOM_ADD);
        e.room = room;
        report(e);
    } else if (rt::message_is(ev, p::kRoomUpdate)) {
        if (m.get("rooms").is_list())
            for (const auto& r : m.get("rooms").as_list()) upsertRoom(r);
    } else if (rt::message_is(ev, p::kRoomVars)) {
        if (auto room = getRoomByName(rt::to_text(m.get("room")))) {
            merge_vars(room->variables, m.get("vars"));
            ClientEvent e(ROOM_VARIABLES_CHANGE);
            e.room = room;
            report(e);
        }
    } else if (rt::message_is(ev, p::kUserEnter)) {
        const rt::Value& u = m.get("user");
        auto user = getUserByName(rt::to_text(u[p::kName]));
        if (!user) {
            user = std::make_shared<User>();
            user->name = rt::to_text(u[p::kName]);
            users_[user->name] = user;
        }
        merge_vars(user->variables, u[p::kVars]);
        usersChanged();
    } else if (rt::message_is(ev, p::kUserLeave)) {
        users_.erase(rt::to_text(m.get("user")));
        usersChanged();
    } else if (rt::message_is(ev, p::kUserVars)) {
        if (auto user = getUserByName(rt::to_text(m.get("user")))) {
            merge_vars(user->variables, m.get("vars"));
            usersChanged();
        }
    } else if (rt::message_is(ev, p::kExtAnswer)) {
        ClientEvent e(EXTENSION_RESPONSE);
        e.cmd = rt::to_text(m.get("cmd"));
        if (m.get("params").is_record()) e.params = m.get("params").as_record();
        report(e);
    } else if (rt::message_is(ev, p::kLogoutOk)) {
        ClientEvent e(LOGOUT);
        report(e);
    } else if (rt::message_is(ev, p::kError)) {
        rt::log::info("room client: the server refused: " + rt::to_text(m.get("error")));
    }
}

}  // namespace rooms
