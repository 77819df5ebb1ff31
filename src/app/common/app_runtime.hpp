#pragma once
// The runtime the app runs on, reached through the stage it was given at start (none before).

#include "common/Globe.hpp"
#include "runtime/clip.hpp"

inline rt::Runtime* app_runtime() {
    rt::Clip* root = Globe::self().realStage;
    return root ? root->runtime() : nullptr;
}
