#include "runtime/sound.hpp"

#include <algorithm>

#include "runtime/log.hpp"

namespace rt {

bool Sound::play(const std::string& class_name, int times) {
    auto def = art_.sound(class_name);
    if (!def) {
        log::debug("no sound named " + class_name);
        return false;
    }
    played_.push_back({class_name, times});
    if (output_ && !muted_ && volume_ > 0) output_(class_name, *def, times, volume_ / 100.0);
    return true;
}

void Sound::setVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
}

}  // namespace rt
