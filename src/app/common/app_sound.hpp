#pragma once
// A sound cue from code that holds no runtime of its own (the tables' controllers): played
// through the app's runtime, or nowhere when there is none (unit tests without a stage).

#include <string>

void app_sound(const std::string& class_name);
