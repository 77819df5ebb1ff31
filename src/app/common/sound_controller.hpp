#pragma once
// Plays a sound asset named by its class name. A new player is made for every sound, so
// sounds overlap and none is ever stopped.

#include <string>

#include "runtime/sound.hpp"

class sound_controller {
public:
    explicit sound_controller(rt::Sound& sound) : sound_(sound) {}
    /// "Stop_Sound" plays nothing; "card_arrange" plays 12 times over; any other id once.
    void card_sound(const std::string& id);

private:
    rt::Sound& sound_;
};
