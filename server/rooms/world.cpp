#include "world.hpp"

#include <algorithm>
#include <tuple>

#include "rooms/frame.hpp"
#include "rooms/protocol.hpp"
#include "rooms/room_ticket.hpp"
#include "runtime/log.hpp"

namespace roomserver {

namespace p = rooms::proto;

namespace {
constexpr std::size_t kMaxName = 32;  // characters, as the web host counts a name

// Valid UTF-8 (no overlong forms, no surrogates), 1 to 32 characters, none of them a control
// character: a name that passes is one the web host could have given, and one JSON can carry.
bool valid_name(const std::string& s) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++chars) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return false;
        i += len;
    }
    return chars >= 1 && chars <= kMaxName;
}
const std::string* text_field(const rt::Record& m, const std::string& key) {
    const rt::Value& v = m.get(key);
    return v.is_string() ? &v.as_string() : nullptr;
}
}  // namespace

rt::Record room_record(const Room& room, bool withVars) {
    rt::Record r{{p::kName, room.name}, {p::kUsers, static_cast<int>(room.members.size())}, {p::kMax, room.maxUsers}};
    if (withVars) r.set(p::kVars, room.variables);
    return r;
}

World::World(WorldConfig config, Clock& clock, ExtensionFactory tables)
    : config_(std::move(config)), clock_(clock), makeTable_(std::move(tables)) {
    auto lobby = std::make_unique<Room>();
    lobby->id = nextRoomId_++;
    lobby->name = lobbyName;
    lobby->maxUsers = 1 << 30;
    roomsByName_[lobby->name] = lobby.get();
    roomList_.changed(*lobby);
    rooms_.push_back(std::move(lobby));
    for (int i = 0; i < config_.tables && i < config_.maxTables; ++i) addTable();
}

World::~World() = default;

Room* World::room(const std::string& name) {
    auto it = roomsByName_.find(name);
    return it == roomsByName_.end() ? nullptr : it->second;
}

void World::send(Peer& peer, const rt::Record& message) {
    peer.deliver(std::make_shared<const rt::Bytes>(rooms::encode_frame(message)));
}

void World::broadcast(const std::vector<User*>& to, const rt::Record& message, const User* except) {
    if (to.empty()) return;
    auto frame = std::make_shared<const rt::Bytes>(rooms::encode_frame(message));  // encoded once for all
    for (User* u : to)
        if (u != except && u->peer) u->peer->deliver(frame);
}

void World::refuse(Peer& peer, const std::string& why) {
    send(peer, {{"ev", p::kError}, {"error", why}});
    peer.close();
}

World::Ack World::deferAck() {
    if (!handling_) return {};
    ackDeferred_ = true;
    // Several pieces of work one request started: its one ack follows the last of them.
    if (!deferred_) deferred_ = std::make_shared<DeferredAck>(DeferredAck{handling_, handlingSeq_});
    ++deferred_->waits;
    return {this, deferred_, std::make_shared<bool>(false)};
}

void World::Ack::operator()() const {
    if (!pending || std::exchange(*once, true) || --pending->waits > 0 || pending->sent) return;
    pending->sent = true;
    if (world->live_.count(pending->peer) && pending->seq.is_int())
        world->send(*pending->peer, {{"ev", p::kAck}, {"seq", pending->seq}});
}

void World::within(const Ack& ack, const std::function<void()>& work) {
    if (!ack.pending || ack.pending->sent) return work();
    auto saved = std::make_tuple(handling_, handlingSeq_, deferred_, ackDeferred_);
    handling_ = ack.pending->peer;
    handlingSeq_ = ack.pending->seq;
    deferred_ = ack.pending;
    work();
    std::tie(handling_, handlingSeq_, deferred_, ackDeferred_) = saved;
}

void World::countAnonymous(Peer& peer, int delta) {
    if (delta > 0) {
        if (!counted_.emplace(&peer, ++connections_).second) return;
        ++anonymous_[peer.address];
    } else {
        if (!counted_.erase(&peer)) return;
        auto it = anonymous_.find(peer.address);
        if (it != anonymous_.end() && --it->second == 0) anonymous_.erase(it);
    }
}

void World::connected(Peer& peer) {
    live_.insert(&peer);
    if (auto it = anonymous_.find(peer.address); it != anonymous_.end() && it->second >= config_.anonymousPerAddress) {
        rt::log::debug("rooms: too many connections not logged in from " + peer.address);
        return refuse(peer, "too many connections from your address");
    }
    countAnonymous(peer, +1);
    send(peer, {{"ev", p::kHello}, {"zone", config_.zone}});
    // One that never logs in holds a descriptor for nothing: it gets a few seconds.
    clock_.schedule(config_.loginMs, [this, peer = &peer, serial = counted_[&peer]] {
        auto it = counted_.find(peer);
        if (it != counted_.end() && it->second == serial) {
            countAnonymous(*peer, -1);
            refuse(*peer, "no login in time");
        }
    });
}

void World::request(Peer& peer, const rt::Record& m) {
    try {
        handleRequest(peer, m);
    } catch (const std::exception& e) {
        // One client's request never ends the world: it ends that connection.
        rt::log::error(std::string("rooms: a request failed, its connection closed: ") + e.what());
        handling_ = nullptr;
        if (live_.count(&peer)) {
            disconnected(peer);
            refuse(peer, "server error");
        }
    }
}

void World::handleRequest(Peer& peer, const rt::Record& m) {
    const std::string* op = text_field(m, "op");
    const rt::Value& seq = m.get("seq");
    if (!op || !(seq.is_int() || seq.is_nullish())) return refuse(peer, "not a request");
    if (*op == p::kLogin) {
        login(peer, m);
    } else if (*op == p::kPing) {
    } else if (!peer.user) {
        return refuse(peer, "log in first");
    } else if (*op == p::kJoin) {
        const std::string* name = text_field(m, "room");
        if (!name) return refuse(peer, "join needs a room name");
        join(*peer.user, *name);
    } else if (*op == p::kExt) {
        handling_ = &peer;
        handlingSeq_ = seq;
        ackDeferred_ = false;
        deferred_.reset();
        extension(*peer.user, m);
        handling_ = nullptr;
        deferred_.reset();
        if (ackDeferred_) return;
    } else if (*op == p::kLogout) {
        logout(*peer.user);
        send(peer, {{"ev", p::kLogoutOk}});
    } else {
        return refuse(peer, "unknown request");
    }
    if (seq.is_int()) send(peer, {{"ev", p::kAck}, {"seq", seq}});
}

void World::login(Peer& peer, const rt::Record& m) {
    const std::string* zone = text_field(m, "zone");
    const std::string* name = text_field(m, "user");
    const std::string* pass = text_field(m, "pass");
    auto failed = [&](const std::string& why) { send(peer, {{"ev", p::kLoginFailed}, {"error", why}}); };
    if (peer.user) return failed("already logged in");
    if (!zone || *zone != config_.zone) return failed("no such zone");
    if (!name || !valid_name(*name)) return failed("a user name is 1 to 32 characters of UTF-8, none a control character");
    if (!config_.ticketKey.empty()) {
        auto check = rooms::check_room_ticket(config_.ticketKey, pass ? *pass : "", *name, rooms::ticket_clock_now());
        if (check != rooms::TicketCheck::Valid) {
            rt::log::info("rooms: login of a user name refused: " + std::string(rooms::ticket_refusal(check)));
            return failed(rooms::ticket_refusal(check));
        }
    }
    if (auto it = users_.find(*name); it != users_.end()) {
        // The same player again with a valid ticket (a new visit, another device): the newer
        // connection wins, and the older one is told why it ends.
        Peer* old = it->second->peer;
        disconnected(*old);
        refuse(*old, "logged in from another connection");
    }
    countAnonymous(peer, -1);
    auto user = std::make_unique<User>();
    user->name = *name;
    user->peer = &peer;
    peer.user = user.get();
    users_[*name] = std::move(user);
    sendRoomList(peer);
    send(peer, {{"ev", p::kLoginOk}, {"user", *name}});
}

void World::sendRoomList(Peer& peer) {
    for (const auto& frame : roomList_.frames(rooms_)) peer.deliver(frame);
}

void World::membersChanged(const Room& room, bool wasFull) {
    roomList_.changed(room);
    if (room.isLobby() || wasFull == room.full()) return;
    freeTables_ += wasFull ? 1 : -1;
}

void World::join(User& user, const std::string& name) {
    Room* r = room(name);
    auto failed = [&](const std::string& why) {
        send(*user.peer, {{"ev", p::kJoinFailed}, {"room", name}, {"error", why}});
    };
    if (!r) return failed("no such room");
    if (r == user.room) return failed("already in the room");
    if (r->full()) return failed("the room is full");
    leaveRoom(user);
    user.room = r;
    bool wasFull = r->full();
    r->members.push_back(&user);
    membersChanged(*r, wasFull);
    auto entry = [](const User& u) { return rt::Record{{p::kName, u.name}, {p::kVars, u.variables}}; };
    rt::List users;
    if (r->sharesMembers()) {
        broadcast(r->members, {{"ev", p::kUserEnter}, {"room", r->name}, {"user", entry(user)}}, &user);
        for (User* u : r->members) users.push_back(entry(*u));
    } else {
        users.push_back(entry(user));
    }
    // The lobby brings the current user counts of every room along (the room list's labels).
    if (r->isLobby()) sendRoomList(*user.peer);
    send(*user.peer, {{"ev", p::kJoined}, {"room", room_record(*r, true)}, {"users", users}});
    if (r->full() && !r->isLobby() && !freeTable()) addTable();
}

void World::leaveRoom(User& user) {
    Room* r = user.room;
    if (!r) return;
    if (r->extension) r->extension->onUserLeave(user);
    bool wasFull = r->full();
    std::erase(r->members, &user);
    user.room = nullptr;
    membersChanged(*r, wasFull);
    if (r->sharesMembers()) broadcast(r->members, {{"ev", p::kUserLeave}, {"room", r->name}, {"user", user.name}});
}

void World::extension(User& user, const rt::Record& m) {
    const std::string* cmd = text_field(m, "cmd");
    const rt::Value& params = m.get("params");
    if (!cmd || cmd->size() > 64 || !(params.is_record() || params.is_nullish())) return;
    static const rt::Record none;
    const rt::Record& args = params.is_record() ? params.as_record() : none;
    const std::string* target = text_field(m, "room");
    if (!target) {
        // Zone level: a table room when every table is taken (or there is none).
        if (*cmd != "createRoom") return;
        if (!freeTable()) addTable();
        return;
    }
    // A request for a room the user is not in is not the user's to make.
    if (!user.room || user.room->name != *target || !user.room->extension) return;
    user.room->extension->onRequest(user, *cmd, args);
}

void World::logout(User& user) {
    leaveRoom(user);
    if (user.peer) user.peer->user = nullptr;
    users_.erase(user.name);
}

void World::disconnected(Peer& peer) {
    if (peer.user) logout(*peer.user);
    countAnonymous(peer, -1);
    live_.erase(&peer);
}

Room& World::addTable() {
    if (static_cast<int>(rooms_.size()) - 1 >= config_.maxTables) return *rooms_.back();
    auto r = std::make_unique<Room>();
    r->id = nextRoomId_++;
    r->name = "T" + std::to_string(nextTable_++);
    r->maxUsers = config_.tableSeats;
    Room& room = *r;
    rooms_.push_back(std::move(r));
    roomsByName_[room.name] = &room;
    room.extension = makeTable_(*this, room);
    roomList_.changed(room);
    if (!room.full()) ++freeTables_;
    std::vector<User*> everyone;
    everyone.reserve(users_.size());
    for (auto& [name, u] : users_) everyone.push_back(u.get());
    broadcast(everyone, {{"ev", p::kRoomAdded}, {"room", room_record(room, false)}});
    return room;
}

void World::setUserVariables(User& user, const rt::Record& vars) {
    for (const auto& [k, v] : vars.fields()) user.variables.set(k, v);
    rt::Record m{{"ev", p::kUserVars}, {"user", user.name}, {"vars", vars}};
    if (user.room && user.room->sharesMembers())
        broadcast(user.room->members, m);
    else if (user.peer)
        send(*user.peer, m);
}

void World::setRoomVariables(Room& room, const rt::Record& vars) {
    for (const auto& [k, v] : vars.fields()) room.variables.set(k, v);
    broadcast(room.members, {{"ev", p::kRoomVars}, {"room", room.name}, {"vars", vars}});
}

void World::answer(User& user, const std::string& cmd, const rt::Record& params) {
    if (user.peer) send(*user.peer, {{"ev", p::kExtAnswer}, {"cmd", cmd}, {"params", params}});
}

}  // namespace roomserver
