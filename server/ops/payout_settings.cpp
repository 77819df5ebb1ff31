#include "payout_settings.hpp"

namespace ops {

namespace {

CLI::Validator ratio_form() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            return rules::parse_ratio(v) ? std::string()
                                         : "'" + v + "' is not a ratio N:D of whole numbers 0 to " +
                                               std::to_string(rules::kRatioMax) + " (D at least 1)";
        },
        "N:D");
}

void add_ratio(CLI::App& cli, const std::string& name, rules::Ratio& r, const std::string& what) {
    cli.add_option_function<std::string>(
           name, [&r](const std::string& v) { r = *rules::parse_ratio(v); }, what)
        ->default_str(rules::ratio_text(r))
        ->check(ratio_form());
}

}  // namespace

void add_payout_settings(CLI::App& cli, rules::Payouts& p, unsigned games) {
    if (games & kBlackjackPayouts)
        add_ratio(cli, "--blackjack-pays", p.blackjack.blackjack, "blackjack: what a player's blackjack wins (N:D)");
    if (games & kAndarBaharPayouts) {
        add_ratio(cli, "--andar-pays", p.andarBahar.andar, "Andar Bahar: what a winning Andar stake wins (N:D)");
        add_ratio(cli, "--bahar-pays", p.andarBahar.bahar, "Andar Bahar: what a winning Bahar stake wins (N:D)");
    }
    if (games & kSolitairePayouts) {
        add_ratio(cli, "--solitaire-win-pays", p.solitaire.win, "solitaire: what a completed deal pays back (N:D of the bet)");
        add_ratio(cli, "--solitaire-minute-pays", p.solitaire.minute,
                  "solitaire: what each whole minute left adds (N:D of the bet)");
        add_ratio(cli, "--solitaire-bonus-pays", p.solitaire.bonus,
                  "solitaire: what a won bonus game adds (N:D of the bet)");
    }
    // The games' own checks, once every value is read (a table is refused as a whole).
    cli.final_callback([&p, games] {
        auto refuse = [](const std::string& options, const std::string& why) {
            if (!why.empty()) throw CLI::ValidationError(options, why);
        };
        if (games & kBlackjackPayouts) refuse("--blackjack-pays", rules::payout_refusal(p.blackjack));
        if (games & kAndarBaharPayouts) refuse("--andar-pays/--bahar-pays", rules::payout_refusal(p.andarBahar));
        if (games & kSolitairePayouts) refuse("--solitaire-win-pays", rules::payout_refusal(p.solitaire));
    });
}

std::vector<std::string> payout_warnings(const rules::Payouts& p, unsigned games) {
    std::vector<std::string> out;
    if (games & kAndarBaharPayouts) {
        std::string w = rules::payout_warning(p.andarBahar);
        if (!w.empty()) out.push_back("Andar Bahar pays more than it takes: " + w);
    }
    return out;
}

}  // namespace ops
