#include "MiniGame/Solitare/StaticLogic.hpp"

StaticLogic& StaticLogic::base() {
    static StaticLogic instance;
    return instance;
}

std::string StaticLogic::getSortCardType(const std::string& n) const {
    auto numbered = [&n](const std::string& prefix, int last) {
        if (n.size() != prefix.size() + 4 || n.compare(0, prefix.size(), prefix) != 0) return false;
        char d = n[prefix.size()];
        return d >= '1' && d <= '0' + last && n.compare(prefix.size() + 1, 3, "Arr") == 0;
    };
    if (numbered("piles", 7)) return "piles";
    if (numbered("complete", 4)) return "completeBase";
    if (n == "deckClosedArr") return "closedDeck";
    if (n == "deckOpenedArr") return "openDeck";
    return "";
}
