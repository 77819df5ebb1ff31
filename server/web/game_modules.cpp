// The games the web host serves. A new game adds its entry here and keeps the rest in its own
// files: its services, its round states, its tables.
#include "game_module.hpp"

namespace web {

GameEntry solitaire_module();
GameEntry andar_bahar_module();
GameEntry blackjack_module();

std::vector<GameEntry> game_modules() {
    return {solitaire_module(), andar_bahar_module(), blackjack_module()};
}

}  // namespace web
