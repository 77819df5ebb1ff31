#pragma once
// The game server's service paths, as the app calls them.

namespace svc {
inline const char* kLogin = "palvena/palvena_login/login";
inline const char* kLogout = "palvena/palvena_login/logout";
inline const char* kRegister = "palvena/palvena_registration/user_registration";
inline const char* kLevelUp = "palvena/palvena_levelup/levelUp";
inline const char* kBonus = "palvena/palvena_collectBonus/collectBonus";
inline const char* kBoard = "palvena/palvena_leaderBoard/leaderBoard";
inline const char* kPlay = "palvena/palvena_game_play/gamePlay";
inline const char* kComplete = "palvena/palvena_game_play/gamePlayComplete";
inline const char* kDealTally = "palvena/palvena_game_play/dealTally";
inline const char* kPiles = "palvena/palvena_piles_update/pilesUpdate";
inline const char* kReveal = "palvena/palvena_solitaire/reveal";
inline const char* kAbStart = "palvena/palvena_manpattan/manpattanGameStart";
inline const char* kAbDeal = "palvena/palvena_manpattan/manpattanDeal";
inline const char* kBlackjack = "palvena/palvena_blackjack/blackDetails";
inline const char* kSeeds = "palvena/palvena_fair/seeds";
inline const char* kSetClientSeed = "palvena/palvena_fair/setClientSeed";
inline const char* kRotate = "palvena/palvena_fair/rotate";
}  // namespace svc
