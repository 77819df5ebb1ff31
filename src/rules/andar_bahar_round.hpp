#pragma once
// One Andar Bahar round without any display: the stakes on each side, the deal over the
// round's shuffled deck, and what the round settles. The app's table shows a round card by
// card; the web host deals the same round from its seed to check and pay a win report.

#include <cstdint>
#include <string>
#include <vector>

#include "rules/andar_bahar.hpp"
#include "rules/awards.hpp"
#include "rules/payouts.hpp"
#include "rules/table_limits.hpp"

namespace rules::andar_bahar {

/// What a round pays back and the experience it earns.
struct Settlement {
    Side winner = Side::None;
    std::int64_t wonStake = 0, lostStake = 0;
    std::int64_t winAmount = 0;  ///< the winning side's stake, paid back twice (what the app reports)
    std::int64_t paid = 0;       ///< the stake back with the side's payout on it
    std::int64_t experience = 0;
    bool operator==(const Settlement&) const = default;
};

class Round {
public:
    static constexpr StakeLimits kSide = kAndarBaharSide;

    /// A round over `shuffled`, dealt from its end.
    explicit Round(std::vector<std::string> shuffled) : deal_(std::move(shuffled)) {}
    /// Round `round` of the game whose seed is `seed`.
    static Round seeded(const std::string& seed, std::int64_t round) { return Round(round_deck(seed, round)); }

    /// Stakes the table takes: each side empty or within its limits, and something staked.
    static bool takes(std::int64_t andar, std::int64_t bahar) {
        auto side = [](std::int64_t s) { return s == 0 || kSide.allows(s); };
        return side(andar) && side(bahar) && andar + bahar > 0;
    }
    /// The round's stakes (as the table took them).
    void stake(std::int64_t andar, std::int64_t bahar) {
        andar_ = andar;
        bahar_ = bahar;
    }

    /// Deals the next card (the joker first); an empty step once the round is over.
    Deal::Step next() { return deal_.next(); }
    /// Deals the rest of the round.
    void playOut() {
        while (!deal_.over()) deal_.next();
    }
    const Deal& deal() const { return deal_; }
    bool over() const { return deal_.over(); }

    /// The winning side's stake back with its payout (even money unless `payouts` say
    /// otherwise); 30 experience when it was staked, 10 more when
    /// the losing side was (a round hedged in full earns 10). Nothing before the round is over.
    Settlement settle(const AndarBaharPayouts& payouts = {}) const {
        Settlement s;
        s.winner = deal_.winner();
        if (s.winner == Side::None) return s;
        bool bahar = s.winner == Side::Bahar;
        s.wonStake = bahar ? bahar_ : andar_;
        s.lostStake = bahar ? andar_ : bahar_;
        s.winAmount = 2 * s.wonStake;
        const Ratio& pays = bahar ? payouts.bahar : payouts.andar;
        s.paid = s.wonStake > 0 ? s.wonStake + pays.of(s.wonStake) : 0;
        s.experience = andar_bahar_award(s.wonStake, s.lostStake);
        return s;
    }

private:
    Deal deal_;
    std::int64_t andar_ = 0, bahar_ = 0;
};

}  // namespace rules::andar_bahar
