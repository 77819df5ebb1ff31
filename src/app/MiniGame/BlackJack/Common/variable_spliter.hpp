#pragma once
// Reads the room server's variables of a hand and draws it: the player's hands and totals
// from the user variables, the dealer's from the table room's. Keeps nothing between readings.

#include <string>
#include <vector>

#include "MiniGame/BlackJack/Common/CardBase.hpp"
#include "runtime/event.hpp"
#include "runtime/value.hpp"

namespace blackjack {

class variable_spliter : public rt::EventDispatcher {
public:
    static inline const std::string USER_BUSTED = "userbusted";

    /// Looks the player up, shows the totals, announces USER_BUSTED for a bust unsplit hand,
    /// draws both hands; gives the user record (empty when the variables are missing).
    rt::Record split_user_variables();
    /// Shows the dealer's total and draws the dealer's hand (a face-down card beside a lone one).
    void split_room_variables();
    /// Reads the player without drawing: shows card_weight_A; the record carries userCards.
    rt::Record card_splitter();
    /// Redraws the hands with hand B in front.
    void change_value();

private:
    CardBase cards_;
};

/// The user record of "user_game_details" (the keys the table reads).
rt::Record user_record(const rt::Value& details);
/// A flag of a user record (a boolean, or a number as 0 or not).
bool record_flag(const rt::Record& r, const char* key);
/// Art names of the cards of `cards` whose split_holder is `holder`, in order.
std::vector<std::string> holder_cards(const rt::List& cards, int holder);
/// The art name of one card record: card_flower + "_" + card_value.
std::string card_art_name(const rt::Value& card);

}  // namespace blackjack
