#pragma once
// A known player signed in and sent to the lobby: ann, level 2, 4,200 coins, 15 gold and 50 of
// the 100 experience points the level needs (the lobby's tests read these figures back).

#include "common/Globe.hpp"
#include "startGame.hpp"

inline void enter_lobby_as_known_player() {
    Globe& g = Globe::self();
    g.userName = "ann";
    g.user_level = 2;
    g.user_coins = 4200;
    g.Gold_Coin = 15;
    g.user_xp = 50;
    g.user_req_xp = 100;
    startGame::init();
}
