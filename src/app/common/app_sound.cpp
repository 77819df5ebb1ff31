/*
 * Plays a cue by class name, looking up the stage's runtime afresh each time.
 */
#include "common/app_sound.hpp"

#include "common/app_runtime.hpp"
#include "runtime/runtime.hpp"

void app_sound(const std::string& class_name) {
    if (rt::Runtime* rt = app_runtime()) rt->sound().play(class_name);
}
