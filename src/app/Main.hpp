#pragma once
// The sign-in frame's set-up: the session learns the root clip, the overlay goes, the push
// service starts and the home view of the sign-in screen is armed.

#include <memory>

#include "common/push.hpp"
#include "runtime/clip.hpp"

class Main {
public:
    explicit Main(rt::Clip& display);

private:
    std::unique_ptr<push> push_;
};
