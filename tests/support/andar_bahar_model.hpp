#pragma once
// An Andar Bahar round as the README tells it, written apart from the game's own deal so that
// tests can check the servers against something that is not the servers' code: round n of a
// game is shuffled by SHA-256 draws of "seed/n/i", the joker is dealt first, then Bahar,
// Andar, Bahar ... until a card matches the joker's rank.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/sha256.hpp"

namespace model {

struct AndarBaharRound {
    std::string joker;                      ///< its art name, "spade_12"
    std::vector<std::string> andar, bahar;  ///< report codes, "s12"
    bool baharWon = false;
};

inline AndarBaharRound deal_andar_bahar(const std::string& seed, std::int64_t round) {
    // The deck in art order, and the letter each suit goes by in reports.
    struct Suit {
        const char* name;
        char code;
    };
    const Suit suits[] = {{"spade", 's'}, {"heart", 'h'}, {"diamond", 'd'}, {"club", 'c'}};
    struct Card {
        const Suit* suit;
        int rank;
    };
    std::vector<Card> deck, shuffled;
    for (const Suit& s : suits)
        for (int rank = 1; rank <= 13; ++rank) deck.push_back({&s, rank});
    // Draw i: the first 13 hex digits (52 bits) of SHA-256("seed/round/i") as a fraction; it
    // takes the card at round(r × (n − 1)), halves up, out of the n left.
    for (int i = 0; !deck.empty(); ++i) {
        std::string h = rt::sha256_hex(seed + "/" + std::to_string(round) + "/" + std::to_string(i));
        double r = static_cast<double>(std::stoull(h.substr(0, 13), nullptr, 16)) / 4503599627370496.0;
        auto at = static_cast<std::size_t>(std::floor(r * static_cast<double>(deck.size() - 1) + 0.5));
        shuffled.push_back(deck[at]);
        deck.erase(deck.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Dealt from the end of the shuffled deck: the joker, then the sides in turn from Bahar.
    AndarBaharRound out;
    Card joker = shuffled.back();
    out.joker = std::string(joker.suit->name) + "_" + std::to_string(joker.rank);
    std::vector<std::string>* sides[] = {&out.bahar, &out.andar};
    for (std::size_t n = 0; n + 1 < shuffled.size(); ++n) {
        const Card& c = shuffled[shuffled.size() - 2 - n];
        sides[n % 2]->push_back(c.suit->code + std::to_string(c.rank));
        if (c.rank == joker.rank) {
            out.baharWon = n % 2 == 0;
            break;
        }
    }
    return out;
}

}  // namespace model
