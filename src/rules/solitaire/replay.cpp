#include "rules/solitaire/replay.hpp"

#include "rules/solitaire/bonus_draws.hpp"
#include "rules/solitaire/move_log.hpp"
#include "rules/solitaire/round_random.hpp"
#include "rules/solitaire/table.hpp"

namespace solitaire {

ReplayResult replay_round(std::uint64_t seed, int drawCount, const std::string& log, std::size_t maxTokens) {
    ReplayResult out;
    std::string error;
    auto tokens = parse_log(log, error);
    if (!tokens) {
        out.error = error;
        return out;
    }
    if (tokens->size() > maxTokens) {
        out.error = "too many moves";
        return out;
    }
    RoundRandom random(seed);
    Draw r = [&random] { return random.next(); };
    Table t(drawCount);
    t.dealFrom(r);
    bool bonusOpen = false, over = false;
    int bonusBase = 0, status = 0;
    std::size_t n = 0;
    auto fail = [&out, &n](const std::string& why) {
        out.error = "move " + std::to_string(n) + ": " + why;
        return out;
    };
    for (const Token& k : *tokens) {
        ++n;
        if (over) return fail("the round was already over");
        if (k.kind == Token::Kind::BonusPick) {
            if (!bonusOpen) return fail("a bonus pick with no bonus game open");
            bonusOpen = false;
            bool won = bonus::pick_won(r());
            bonus::open_card(bonusBase, won, r());
            status = won ? 1 : 0;
            continue;
        }
        bonusOpen = false;  // a bonus game left without a pick closed by its countdown
        switch (k.kind) {
            case Token::Kind::Draw:
                if (t.list(kStock).empty()) return fail("a draw from an empty stock");
                t.tapStock();
                ++out.stockTaps;
                break;
            case Token::Kind::Recycle:
                if (!t.list(kStock).empty()) return fail("a recycle with cards in the stock");
                t.tapStock();
                ++out.stockTaps;
                break;
            case Token::Kind::Undo:
                if (!t.undo()) return fail("an undo with nothing to take back");
                break;
            case Token::Kind::AutoComplete:
                if (!t.autoCompleteReady()) return fail("an auto-complete before the table allows it");
                t.autoComplete();
                out.autoCompleted = true;
                over = true;
                break;
            case Token::Kind::Move: {
                const auto& src = t.list(k.from);
                if (k.count < 1 || static_cast<std::size_t>(k.count) > src.size())
                    return fail("more cards than the list holds");
                std::size_t index = src.size() - static_cast<std::size_t>(k.count);
                MoveOutcome m = t.move(k.from, index, k.to);
                if (!m.done) return fail("an illegal move");
                if (m.faceUpLeft) status = 0;
                // Laid bare again after an undo, the star opens no second game (nor pause).
                if (m.exposedStar && out.bonusGames == 0) {
                    bonusOpen = true;
                    ++out.bonusGames;
                    bonusBase = bonus::base_card(r());
                }
                break;
            }
            case Token::Kind::BonusPick:
                break;
        }
        if (t.allFoundationsFull()) over = true;
    }
    out.valid = true;
    out.complete = t.allFoundationsFull();
    out.bonusWon = status == 1;
    return out;
}

}  // namespace solitaire
