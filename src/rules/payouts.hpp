#pragma once
// What each game pays, as an operator may set it: the defaults are the house's own payouts. A
// payout is a ratio N:D, paid as N coins for every D staked (integer coins, rounded down).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rules {

struct Ratio {
    std::int64_t num = 1, den = 1;

    /// `amount` × N / D, rounded down (amounts and ratios are bounded, so nothing overflows).
    constexpr std::int64_t of(std::int64_t amount) const { return amount * num / den; }
    constexpr double value() const { return static_cast<double>(num) / static_cast<double>(den); }
    friend constexpr bool operator==(const Ratio&, const Ratio&) = default;
};

/// The largest number either side of a ratio may hold.
inline constexpr std::int64_t kRatioMax = 1000;

/// "3:2" → {3, 2}; whole numbers 0 to kRatioMax, the second at least 1.
std::optional<Ratio> parse_ratio(std::string_view text);
std::string ratio_text(const Ratio& r);

/// Blackjack: what a player's blackjack wins on its stake (every other win pays even money).
struct BlackjackPayouts {
    Ratio blackjack{1, 1};
};

/// Andar Bahar: what a staked side wins when its side matches the joker first.
struct AndarBaharPayouts {
    Ratio andar{1, 1}, bahar{1, 1};
};

/// Solitaire, as multiples of the bet: what a completed deal pays back, what each whole minute
/// left adds, and what a won bonus game adds.
struct SolitairePayouts {
    Ratio win{2, 1}, minute{1, 10}, bonus{1, 1};
};

struct Payouts {
    BlackjackPayouts blackjack;
    AndarBaharPayouts andarBahar;
    SolitairePayouts solitaire;
};

/// The chance that Bahar, the side dealt first after the joker, wins a round (exact).
double andar_bahar_bahar_chance();

/// What a coin staked returns on average: on each side alone, and spread over both so that
/// either outcome returns the same (the most a player can be sure of).
struct AndarBaharReturns {
    double andar = 0, bahar = 0, hedged = 0;
};
AndarBaharReturns andar_bahar_returns(const AndarBaharPayouts& p);

/// Why a payout table cannot be put on the tables ("" when it can): a blackjack above 3:2
/// (where basic strategy wins), Andar Bahar sides that together pay a sure profit, a won deal
/// that pays back less than its bet.
std::string payout_refusal(const BlackjackPayouts& p);
std::string payout_refusal(const AndarBaharPayouts& p);
std::string payout_refusal(const SolitairePayouts& p);

/// What an operator should know before playing a payout table that is allowed: an Andar Bahar
/// side that returns more than it takes ("" when none does).
std::string payout_warning(const AndarBaharPayouts& p);

}  // namespace rules
