#include "rules/payouts.hpp"

#include <charconv>
#include <cstdio>

namespace rules {

namespace {
std::optional<std::int64_t> whole(std::string_view s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v < 0 || v > kRatioMax) return std::nullopt;
    return v;
}

double choose3(int n) {
    return n < 3 ? 0 : static_cast<double>(n) * (n - 1) * (n - 2) / 6;
}

std::string percent(double x) {
    char out[32];
    std::snprintf(out, sizeof out, "%.2f %%", 100 * x);
    return out;
}
}  // namespace

std::optional<Ratio> parse_ratio(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto n = whole(text.substr(0, colon)), d = whole(text.substr(colon + 1));
    if (!n || !d || *d == 0) return std::nullopt;
    return Ratio{*n, *d};
}

std::string ratio_text(const Ratio& r) {
    return std::to_string(r.num) + ":" + std::to_string(r.den);
}

double andar_bahar_bahar_chance() {
    // After the joker, 51 cards hold 3 of its rank; the first of them lies at place k (0-based)
    // with chance C(50 − k, 2) / C(51, 3), and places 0, 2, 4 ... go to Bahar.
    double p = 0;
    for (int k = 0; k < 51; k += 2) p += (choose3(51 - k) - choose3(50 - k)) / choose3(51);
    return p;
}

AndarBaharReturns andar_bahar_returns(const AndarBaharPayouts& p) {
    double b = andar_bahar_bahar_chance(), a = 1 - b;
    double ra = 1 + p.andar.value(), rb = 1 + p.bahar.value();
    // Stakes in proportion 1/ra : 1/rb return the same whichever side wins.
    return {a * ra, b * rb, 1 / (1 / ra + 1 / rb)};
}

std::string payout_refusal(const BlackjackPayouts& p) {
    if (p.blackjack.num * 2 > p.blackjack.den * 3)
        return "a blackjack may pay at most 3:2 (above it a player using basic strategy beats the table)";
    return {};
}

std::string payout_refusal(const AndarBaharPayouts& p) {
    if (p.andar.num == 0 || p.bahar.num == 0) return "each side must pay something when it wins";
    AndarBaharReturns r = andar_bahar_returns(p);
    // Exactly 1 is the house's own even money on both sides: a hedge gets its stakes back.
    if (r.hedged > 1 + 1e-12)
        return "stakes on both sides would return " + percent(r.hedged) + " whatever is dealt (a sure profit)";
    return {};
}

std::string payout_refusal(const SolitairePayouts& p) {
    if (p.win.num < p.win.den) return "a completed deal must pay back at least its bet (1:1)";
    return {};
}

std::string payout_warning(const AndarBaharPayouts& p) {
    AndarBaharReturns r = andar_bahar_returns(p);
    std::string out;
    if (r.andar > 1) out = "Andar returns " + percent(r.andar) + " of its stakes";
    if (r.bahar > 1) out += (out.empty() ? "" : "; ") + std::string("Bahar returns ") + percent(r.bahar) + " of its stakes";
    return out;
}

}  // namespace rules
