#include "common/app_sound.hpp"

#include "common/Globe.hpp"
#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"

void app_sound(const std::string& class_name) {
    rt::Clip* root = Globe::self().realStage;
    if (rt::Runtime* rt = root ? root->runtime() : nullptr) rt->sound().play(class_name);
}
