#include "runtime/sound.hpp"

#include "runtime/log.hpp"

namespace rt {

bool Sound::play(const std::string& class_name, int times) {
    auto def = art_.sound(class_name);
    if (!def) {
        log::debug("no sound named " + class_name);
        return false;
    }
    played_.push_back({class_name, times});
    if (output_) output_(class_name, *def, times);
    return true;
}

}  // namespace rt
