#include "MiniGame/Solitare/SolitaireVariant.hpp"

const SolitaireVariant& SolitaireVariant::drawOne() {
    static const SolitaireVariant v{1,
                                    "Solitare_init",
                                    "solitare_mc",
                                    "solitaire_1_card",
                                    "solitaire_1_card Successfully Started",
                                    "Close Solitare",
                                    "Solitaire 1 card winner",
                                    "/lumvex_assets/FB_SHARE/Solitire1CardWinner.png",
                                    "Solitaire 1 card BOnus Game winner",
                                    "/lumvex_assets/FB_SHARE/Solitire1BonusGame.png",
                                    "store_link",
                                    false};
    return v;
}

const SolitaireVariant& SolitaireVariant::drawThree() {
    static const SolitaireVariant v{3,
                                    "Solitare3_init",
                                    "solitare3_mc",
                                    "solitaire_3_card",
                                    "solitaire_3_card Successfully Started",
                                    "Close Solitare 3",
                                    "Solitaire 3 card winner",
                                    "/lumvex_assets/FB_SHARE/Solitire3CardWinner.png",
                                    "Solitaire 3 card BOnus Game winner",
                                    "/lumvex_assets/FB_SHARE/Solitire3BonusGame.png",
                                    "web_link",
                                    true};
    return v;
}
