#include "common/sound_controller.hpp"

void sound_controller::card_sound(const std::string& id) {
    if (id == "Stop_Sound") return;
    sound_.play(id, id == "card_arrange" ? 12 : 1);
}
