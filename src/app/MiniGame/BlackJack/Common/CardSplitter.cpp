/*
 * Redraws the player's chair after a split from one reading of the player's variables:
 * card_splitter() supplies the record, and its userCards are dealt out by split_holder, 1 to the
 * large hand and 2 to the small one.
 */
#include "MiniGame/BlackJack/Common/CardSplitter.hpp"

#include "MiniGame/BlackJack/Common/GameVars.hpp"
#include "MiniGame/BlackJack/Common/table_parts.hpp"
#include "MiniGame/BlackJack/Common/variable_spliter.hpp"

namespace blackjack {

bool CardSplitter::init() {
    rt::Record u = GameVars::self().var_splitter->card_splitter();
    if (!record_flag(u, "split_executed")) return false;
    setText(chairPart("cardweight_txt"), std::to_string(rt::to_int(u.get("card_weight_B"))));
    empty_holder("card_mc");
    empty_holder("splitCards_mc");
    if (!u.get("userCards").is_list()) return true;
    cards_.attach_cards(holder_cards(u.get("userCards").as_list(), 1), "user");
    cards_.split_attach(holder_cards(u.get("userCards").as_list(), 2));
    return true;
}

}  // namespace blackjack
