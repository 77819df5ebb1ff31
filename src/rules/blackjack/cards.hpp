#pragma once
// Cards and hand totals of blackjack: aces count 1 or 11, court cards 10.

#include <optional>
#include <string>
#include <vector>

namespace bj {

struct Card {
    int suit = 1;  ///< 1 to 4
    int rank = 1;  ///< 1 (ace) to 13 (king)
    bool operator==(const Card&) const = default;
};

/// A card's count with an ace as 1.
int card_weight(const Card& c);

/// "S:R" (suit, rank), the form fixed shoes are written in.
std::string card_text(const Card& c);
/// Parses "S:R"; nothing for text that is not a card.
std::optional<Card> parse_card(const std::string& s);
/// Parses a list of cards separated by blanks or commas. Nothing when any entry is no card.
std::optional<std::vector<Card>> parse_cards(const std::string& s);

/// Best total of a hand: aces as 11 where that stays at 21 or below.
int hand_total(const std::vector<Card>& cards);
/// A total that counts an ace as 11 ("soft").
bool is_soft(const std::vector<Card>& cards);
/// 21 on the first two cards.
bool is_natural(const std::vector<Card>& cards);

}  // namespace bj
