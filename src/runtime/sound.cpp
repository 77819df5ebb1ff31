#include "runtime/sound.hpp"

#include "runtime/log.hpp"

namespace rt {

bool Sound::play(const std::string& class_name) {
    auto def = art_.sound(class_name);
    if (!def) {
        log::debug("no sound named " + class_name);
        return false;
    }
    played_.push_back(class_name);
    if (output_) output_(class_name, *def);
    return true;
}

} // namespace rt
