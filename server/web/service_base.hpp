#pragma once
// What every group of services shares: who is calling, the host's options, and the parts all
// of them work on (storage, players, the ledger, the round store, the seeds rounds are drawn
// from, the records of refused reports).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db.hpp"
#include "deal_verdicts.hpp"
#include "hash_budget.hpp"
#include "ledger.hpp"
#include "refusal_quota.hpp"
#include "rounds.hpp"
#include "rules/payouts.hpp"
#include "runtime/value.hpp"
#include "security.hpp"
#include "seed_vault.hpp"

namespace web {

/// Who is calling: the session's player, if any, the client's address, and the session a
/// sign-in opens.
struct Caller {
    std::optional<std::int64_t> playerId;
    std::string playerName;
    /// The client's network address as the HTTP layer saw it ("" for calls from within).
    std::string address;
    std::string openedToken;   ///< set by a successful sign-in or registration
    std::string sessionToken;  ///< the session the call came with ("" for none)
};

struct ServiceOptions {
    HashCost hashCost = HashCost::Interactive;
    /// Key shared with the social network for its access tokens.
    std::string socialKey;
    /// Key shared with the room server: its requests and the room tickets are signed with it.
    std::string roomsKey;
    /// Seconds since the epoch (tests move it).
    std::function<std::int64_t()> now;
    std::int64_t sessionSeconds = 30 * 86400;
    /// Password hashes at once (0: one a core) and how many more may wait for one.
    std::size_t hashThreads = 0;
    std::size_t hashQueue = 64;
    /// Hashes one client address may have running or waiting at once (sign-ins and
    /// registrations together).
    std::size_t hashesPerAddress = 4;
    /// When set, the seed every solitaire round is dealt from (scripted plays); otherwise each
    /// round's seed follows from the player's committed server seed.
    std::function<std::uint64_t()> roundSeed;
    /// When set, the seed of every Andar Bahar game (tests); otherwise as a solitaire round's.
    std::string fixedDealSeed;
    /// What Andar Bahar and solitaire pay, and what a blackjack may (a hand report's bound).
    ::rules::Payouts payouts;
    /// Rounds a server seed deals before it is rotated by itself (0: only when the player asks).
    std::int64_t rotateEvery = 100;
    /// 64 hex digits sealing the server seeds at rest; empty: a key for this process only.
    std::string seedKey;
    /// The solver's budget for each settled solitaire deal, and how many may wait for it.
    DealVerdicts::Options dealVerdicts;
};

/// One service: answers a call.
using Service = std::function<rt::Record(const rt::Record&, Caller&)>;

class GameModule;

/// The parts every group of services works on; one set a host, owned by GameServices.
struct ServiceParts {
    ServiceParts(Db& db, ServiceOptions options, Rounds::Games games);

    Db& db;
    ServiceOptions options;
    Ledger ledger;
    Rounds rounds;
    SeedVault seeds;
    /// Settled solitaire deals waiting for the solver's verdict.
    std::unique_ptr<DealVerdicts> dealVerdicts;
    RefusalQuota refusalRecords{kRefusalRecords};
    RefusalQuota refusalLog{kRefusalLogLines};
    /// The host's game modules, told of what concerns them all (a seed revealed).
    std::vector<GameModule*> games;
};

/// The helpers every group of services calls, over the host's one set of parts.
class ServiceBase {
public:
    explicit ServiceBase(ServiceParts& parts);
    virtual ~ServiceBase() = default;
    ServiceBase(const ServiceBase&) = delete;
    ServiceBase& operator=(const ServiceBase&) = delete;

    /// Adds `award` to the experience `player` may claim through levelUp. Called inside the
    /// caller's transaction when a round settles, so a round grants its award exactly once.
    void allowExperience(std::int64_t player, std::int64_t award);
    /// A log line about a refused call, within the host's quota of such lines.
    void logRefusal(const std::string& line, rt::log::Level level = rt::log::Level::Info) {
        log_refusal(refusalLog_, now(), line, level);
    }

protected:
    struct Player {
        std::int64_t id = 0;
        std::string name, passHash;
        std::int64_t coins = 0, gold = 0, xp = 0, level = 1, streak = 0, lastBonusDay = -1, promoGiven = 0;
    };
    std::optional<Player> findPlayer(const std::string& where, const std::vector<Param>& params);
    Player requirePlayer(const Caller& c, const rt::Record& in, const char* name_field);

    /// A player's current server seed (opened), client seed and the next round's counter.
    struct SeedState {
        std::string commitment, seed, clientSeed;
        std::int64_t counter = 0;
    };
    /// The player's current seed, committed first when there is none.
    SeedState currentSeed(std::int64_t player);
    SeedState commitNewSeed(std::int64_t player, const std::string& clientSeed);
    /// Reveals `old` and commits a new seed with the same client seed.
    SeedState rotateSeed(std::int64_t player, const SeedState& old);
    /// The game of a round with stakes on the table drawn from `commitment` ("" for none).
    std::string roundInPlay(std::int64_t player, const std::string& commitment);
    /// The randomness of the new round `round` (inside the caller's transaction): from the
    /// player's seeds and counter, which it moves on; rotates first once the seed is due.
    std::string drawRoundRandomness(std::int64_t player, const std::string& round);
    /// Keeps a settled round's record beside the ledger: the seeds it was drawn from (those of
    /// round `seedOf`, or for blackjack the shoe's commitment `seedOf`) and `record`.
    void keepRoundRecord(std::int64_t player, const std::string& game, const std::string& round,
                         const std::string& seedOf, rt::Record record);
    /// Keeps a shoe seed the room server revealed, when it matches its commitment.
    void keepRevealedShoe(const std::string& hash, const std::string& seed);
    /// The seeds service's answer: commitment, client seed, counter and the last rounds.
    rt::Record seedFigures(std::int64_t player);

    std::string newRoundId(const std::string& prefix);
    std::int64_t now() const { return options_.now(); }

    ServiceParts& parts_;
    Db& db_;
    ServiceOptions& options_;
    Ledger& ledger_;
    Rounds& rounds_;
    SeedVault& seeds_;
    std::unique_ptr<DealVerdicts>& dealVerdicts_;
    RefusalQuota& refusalRecords_;
    RefusalQuota& refusalLog_;
};

}  // namespace web
