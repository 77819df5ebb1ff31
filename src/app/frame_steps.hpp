#pragma once
// The root clip's three frame steps: start, sign-in and lobby.

#include "runtime/clip.hpp"

/// Attaches the frame steps to `root`.
void add_frame_steps(rt::Clip& root);
