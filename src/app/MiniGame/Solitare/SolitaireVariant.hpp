#pragma once
// What tells the draw-1 and the draw-3 game apart; everything else is shared code.

#include <string>

struct SolitaireVariant {
    int noOfOpenCardShow;
    std::string holder;        ///< the screen holder's name
    std::string lobbyTile;     ///< the lobby tile that opens it
    std::string gameId;        ///< sent as `game_id`
    std::string startAnswer;   ///< the server's start answer
    std::string closeMessage;  ///< posted on the event bus when the player leaves
    std::string shareDescription, shareImage, bonusShareDescription, bonusShareImage;
    std::string shareLinkSetting;  ///< which link setting the winner share carries
    bool showsPicture;             ///< the top bar's picture loader shows the player's picture

    static const SolitaireVariant& drawOne();
    static const SolitaireVariant& drawThree();
};
