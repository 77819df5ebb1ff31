#pragma once
// A game on the web host: its services and the states its open rounds take, registered from
// the game's own file (services_<game>.cpp) and listed once, in game_modules.cpp.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service_base.hpp"

namespace web {

/// One game's group of services.
class GameModule : public ServiceBase {
public:
    using ServiceBase::ServiceBase;
    /// "service/method" ("palvena/palvena_game_play/gamePlay") with the service answering it.
    virtual std::vector<std::pair<std::string, Service>> services() = 0;
    /// The game's name in the host's metrics and log lines ("solitaire").
    virtual const char* kind() const = 0;
    /// The player's seed `commitment` was revealed and a new one committed (inside the caller's
    /// transaction): whatever of the game's plays on from it draws afresh.
    virtual void seedRevealed(std::int64_t /*player*/, const std::string& /*commitment*/) {}

protected:
    /// Keeps a bounded summary of a report the server refused (the service, why, its size and
    /// first bytes) for whoever looks into the account, within the refusal quota, and logs it.
    void recordRefusal(const char* service, std::int64_t player, const std::string& game, const std::string& why,
                       const rt::Record& in);
    /// A member of the module as a service.
    template <class M>
    std::pair<std::string, Service> serve(std::string path, rt::Record (M::*member)(const rt::Record&, Caller&)) {
        M* self = static_cast<M*>(this);
        return {std::move(path), [self, member](const rt::Record& in, Caller& c) { return (self->*member)(in, c); }};
    }
};

/// What the host knows of a game before it serves it.
struct GameEntry {
    /// The names its rounds are kept under (`rounds.game`), each with what its rounds are in
    /// which state (open, stakes on the table).
    Rounds::Games rounds;
    /// Makes the game's services over the host's parts.
    std::function<std::unique_ptr<GameModule>(ServiceParts&)> make;
};

/// Every game the host serves: the one list a new game joins.
std::vector<GameEntry> game_modules();

}  // namespace web
