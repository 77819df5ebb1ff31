#pragma once
// The game server's services, answered with the messages and fields the app expects.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "db.hpp"
#include "deal_verdicts.hpp"
#include "fault.hpp"
#include "hash_pool.hpp"
#include "refusal_quota.hpp"
#include "rules/solitaire/round.hpp"
#include "runtime/value.hpp"
#include "hash_budget.hpp"
#include "rules/payouts.hpp"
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
    std::string openedToken;  ///< set by a successful sign-in or registration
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

/// A hand the room server settled, as it reports it.
struct DealerHand {
    std::string player, hand, room, outcome;
    std::int64_t bet = 0, staked = 0, returned = 0;
    /// The part of `returned` insurance paid.
    std::int64_t insurance = 0;
    /// The commitment to the shoe's seed and the hand's log of decisions and shoe positions.
    std::string shoeHash, log;
    /// The last shoe seed the table revealed, with its commitment.
    std::string revealedHash, revealedSeed;
    /// Extra steps the table did not play because their stake's answer never reached it: what
    /// was taken for them goes back, and `staked` leaves them out.
    std::vector<std::string> withdrawn;
};

/// A stake the room server asks to take for one of its hands, before it plays it.
struct HandStake {
    std::string player, hand, room;
    std::string step;  ///< "bet", "double", "split" or "insurance"
    std::int64_t amount = 0;
};

/// What became of a stake or a settlement at the web host.
struct HandBooking {
    enum Result { Done, NotEnoughCoins, Refused } result = Done;
    std::int64_t coins = -1;  ///< the player's balance after it (-1: no such player)
    std::string why;          ///< for Refused
};

class GameServices {
public:
    GameServices(Db& db, ServiceOptions options);

    /// Answers one call. `service` is the path before the method ("palvena/palvena_login").
    rt::Record call(const std::string& service, const std::string& method, const rt::Record& in, Caller& caller);
    /// The session's player, or nothing for an unknown or expired token.
    std::optional<std::pair<std::int64_t, std::string>> session(const std::string& token);
    /// Forgets the sessions that have expired and the sign-in failures past their window (the
    /// web host calls it now and then).
    void purgeExpired();
    /// Adds `award` to the experience `player` may claim through levelUp. Called inside the
    /// caller's transaction when a round settles, so a round grants its award exactly once.
    void allowExperience(std::int64_t player, std::int64_t award);
    /// Takes one stake of a room-server hand, once per hand and step (asking again answers
    /// what the first asking did). Refused for a hand already settled.
    HandBooking takeHandStake(const HandStake& stake);
    /// Settles one hand the room server decided, once per hand id: what it returned is paid,
    /// against the stakes this host took for that hand; "void" returns every stake taken.
    HandBooking settleDealerHand(const DealerHand& hand);
    /// How many calls of `path` ("palvena/palvena_game_play/gamePlayComplete") have reached
    /// their service since the host started, answered or refused (a look for the host's
    /// operators and tests; no client can ask it).
    std::uint64_t callsReceived(const std::string& path) const;
    /// The solver's verdicts on settled solitaire deals, worked out in the background.
    DealVerdicts& dealVerdicts() { return *dealVerdicts_; }
    /// A log line about a refused call, within the host's quota of such lines.
    void logRefusal(const std::string& line, rt::log::Level level = rt::log::Level::Info) {
        log_refusal(refusalLog_, now(), line, level);
    }
    /// Whether as many sign-ins wait for a password hash as may (more are answered Busy).
    bool hashQueueFull() { return hashPool_.waiting() >= options_.hashQueue; }
    /// Whether "service/method" is one of the calls served.
    bool serves(const std::string& path) const { return handlers_.count(path) > 0; }

private:
    using Handler = rt::Record (GameServices::*)(const rt::Record&, Caller&);
    struct Player {
        std::int64_t id = 0;
        std::string name, passHash;
        std::int64_t coins = 0, gold = 0, xp = 0, level = 1, streak = 0, lastBonusDay = -1, promoGiven = 0;
    };

    rt::Record login(const rt::Record& in, Caller& c);
    /// Ends the caller's session: later calls with it are refused.
    rt::Record logout(const rt::Record& in, Caller& c);
    rt::Record registration(const rt::Record& in, Caller& c);
    rt::Record collectBonus(const rt::Record& in, Caller& c);
    rt::Record levelUp(const rt::Record& in, Caller& c);
    rt::Record leaderBoard(const rt::Record& in, Caller& c);
    /// The caller's settled solitaire rounds dealt a winnable deal, those won, and the dead deals.
    rt::Record dealTally(const rt::Record& in, Caller& c);
    rt::Record manpattanGameStart(const rt::Record& in, Caller& c);
    rt::Record manpattanDeal(const rt::Record& in, Caller& c);
    rt::Record andarBaharJoker(const Player& p, const rt::Record& in, const std::string& game);
    rt::Record andarBaharWin(const Player& p, const rt::Record& in, const std::string& game);
    /// The stakes (Andar, Bahar) the game's dealt round holds.
    std::pair<std::int64_t, std::int64_t> pendingStakes(const std::string& game);
    /// Whether the game's settled round is `round`, settled for `win` with the report's joker.
    bool settledAs(const std::string& game, std::int64_t round, std::int64_t win, const rt::Record& in);
    /// Keeps a bounded summary of a report the server refused (the service, why, its size and
    /// first bytes) for whoever looks into the account, within the refusal quota, and logs it.
    void recordRefusal(const char* service, std::int64_t player, const std::string& game, const std::string& why,
                       const rt::Record& in);
    rt::Record gamePlay(const rt::Record& in, Caller& c);
    rt::Record gamePlayComplete(const rt::Record& in, Caller& c);
    rt::Record pilesUpdate(const rt::Record& in, Caller& c);
    /// What a solitaire result report may be paid, after its moves have been replayed.
    rt::Record settleSolitaire(const rt::Record& in, const Player& p, const std::string& round,
                               const solitaire::Replayed& replay);
    rt::Record blackDetails(const rt::Record& in, Caller& c);
    rt::Record fairSeeds(const rt::Record& in, Caller& c);
    rt::Record setClientSeed(const rt::Record& in, Caller& c);
    rt::Record rotateServerSeed(const rt::Record& in, Caller& c);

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
    rt::Record roomTicket(const rt::Record& in, Caller& c);

    /// Gives every player the case-folded key of its name and makes that key unique (databases
    /// made before the key existed get the column and the keys here).
    void migrateNameKeys();
    std::optional<Player> findPlayer(const std::string& where, const std::vector<Param>& params);
    Player requirePlayer(const Caller& c, const rt::Record& in, const char* name_field);
    /// `name` must be a clean name whose key no player holds.
    std::int64_t createPlayer(const std::string& name, const std::string& passHash, const rt::Record& social);
    /// Changes a balance with its ledger row (inside the caller's transaction); false when it
    /// would go below zero or above the house maximum.
    bool moveCoins(std::int64_t player, std::int64_t delta, const std::string& reason, const std::string& ref);
    /// Ends the player's unsettled rounds of `game`, unpaid: a player has one open round a game.
    void closeOpenRounds(std::int64_t player, const std::string& game);
    /// Pays `amount` (moveCoins); a balance at the house maximum refuses the whole call.
    void credit(std::int64_t player, std::int64_t amount, const std::string& reason, const std::string& ref);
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
    std::string newRoundId(const std::string& prefix);
    std::int64_t now() const { return options_.now(); }

    Db& db_;
    ServiceOptions options_;
    std::map<std::string, Handler> handlers_;
    /// One count a service; the keys are fixed at construction, so workers only add.
    std::map<std::string, std::atomic<std::uint64_t>> received_;
    HashPool hashPool_;
    HashBudget hashBudget_;
    SeedVault seeds_;
    /// Settled solitaire deals waiting for the solver's verdict.
    std::unique_ptr<DealVerdicts> dealVerdicts_;
    RefusalQuota refusalRecords_{kRefusalRecords};
    RefusalQuota refusalLog_{kRefusalLogLines};
    /// What an unknown name's password is checked against.
    std::string dummyHash_;
};

}  // namespace web
