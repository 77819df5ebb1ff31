#pragma once
// The game server's services, answered with the messages and fields the app expects: the
// house's own (accounts, bonus, experience, leaderboard, seeds) here, each game's from its
// module (game_modules.cpp lists them).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fault.hpp"
#include "game_module.hpp"
#include "hash_pool.hpp"
#include "services_blackjack.hpp"

namespace web {

namespace detail {
/// Holds the host's parts ahead of the services that work on them (a base is made first).
struct OwnedParts {
    std::unique_ptr<ServiceParts> ownedParts;
};
}  // namespace detail

class GameServices : private detail::OwnedParts, public ServiceBase {
public:
    GameServices(Db& db, ServiceOptions options);
    /// A host serving `games` instead of the usual list (a test's game of its own beside them).
    GameServices(Db& db, ServiceOptions options, std::vector<GameEntry> games);

    /// Answers one call. `service` is the path before the method ("palvena/palvena_login").
    rt::Record call(const std::string& service, const std::string& method, const rt::Record& in, Caller& caller);
    /// The session's player, or nothing for an unknown or expired token.
    std::optional<std::pair<std::int64_t, std::string>> session(const std::string& token);
    /// Forgets the sessions that have expired and the sign-in failures past their window (the
    /// web host calls it now and then).
    void purgeExpired();
    /// The room server's stakes and settled hands (see BlackjackServices).
    HandBooking takeHandStake(const HandStake& stake) { return blackjack_->takeHandStake(stake); }
    HandBooking settleDealerHand(const DealerHand& hand) { return blackjack_->settleDealerHand(hand); }
    /// How many calls of `path` ("palvena/palvena_game_play/gamePlayComplete") have reached
    /// their service since the host started, answered or refused (a look for the host's
    /// operators and tests; no client can ask it).
    std::uint64_t callsReceived(const std::string& path) const;
    /// The solver's verdicts on settled solitaire deals, worked out in the background.
    DealVerdicts& dealVerdicts() { return *dealVerdicts_; }
    /// Whether as many sign-ins wait for a password hash as may (more are answered Busy).
    bool hashQueueFull() { return hashPool_.waiting() >= options_.hashQueue; }
    /// Whether "service/method" is one of the calls served.
    bool serves(const std::string& path) const { return handlers_.count(path) > 0; }

private:
    using Handler = rt::Record (GameServices::*)(const rt::Record&, Caller&);
    /// Serves `path` by `service`; a path served twice is a fault in the module list.
    void add(const std::string& path, Service service);

    rt::Record login(const rt::Record& in, Caller& c);
    /// Ends the caller's session: later calls with it are refused.
    rt::Record logout(const rt::Record& in, Caller& c);
    rt::Record registration(const rt::Record& in, Caller& c);
    rt::Record collectBonus(const rt::Record& in, Caller& c);
    rt::Record levelUp(const rt::Record& in, Caller& c);
    rt::Record leaderBoard(const rt::Record& in, Caller& c);
    /// The caller's settled solitaire rounds dealt a winnable deal, those won, and the dead deals.
    rt::Record dealTally(const rt::Record& in, Caller& c);
    rt::Record fairSeeds(const rt::Record& in, Caller& c);
    rt::Record setClientSeed(const rt::Record& in, Caller& c);
    rt::Record rotateServerSeed(const rt::Record& in, Caller& c);

    /// Gives every player the case-folded key of its name and makes that key unique (databases
    /// made before the key existed get the column and the keys here).
    void migrateNameKeys();
    /// `name` must be a clean name whose key no player holds.
    std::int64_t createPlayer(const std::string& name, const std::string& passHash, const rt::Record& social);
    /// A place in the address's hashing budget; a spent budget refuses the call as busy.
    HashBudget::Seat hashSeat(const std::string& address);
    /// Runs password work in the hash pool, in the budget place `seat` holds; a full pool
    /// refuses the call as busy.
    void hashed(HashBudget::Seat seat, const std::function<void()>& work);
    /// A free, valid name for a new social account.
    std::string uniqueSocialName(const std::string& profile_name, const std::string& fb_id);
    void openSession(std::int64_t player, const std::string& name, Caller& c);
    /// Stores a new session of `player`; gives its token.
    std::string storeSession(std::int64_t player);
    rt::Record figures(const Player& p, const char* req_key, bool with_gold);

    std::vector<std::unique_ptr<GameModule>> games_;
    /// The room server's way in (one of games_).
    BlackjackServices* blackjack_ = nullptr;
    std::map<std::string, Service> handlers_;
    /// One count a service; the keys are fixed at construction, so workers only add.
    std::map<std::string, std::atomic<std::uint64_t>> received_;
    HashPool hashPool_;
    HashBudget hashBudget_;
    /// What an unknown name's password is checked against.
    std::string dummyHash_;
};

}  // namespace web
