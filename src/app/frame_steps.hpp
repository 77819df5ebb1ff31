#pragma once
// The root clip's three frame steps (start, sign-in and lobby) and its overlay order.

#include "runtime/clip.hpp"

/// Attaches the frame steps to `root` and keeps its overlays on top.
void add_frame_steps(rt::Clip& root);
