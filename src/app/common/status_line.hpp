#pragma once
// The root clip's one-line status field `test_txt`.

#include <string>

/// Writes `text` to the status line; skipped while the root clip is not known yet.
void write_status(const std::string& text);
/// What the status line shows now ("" before the root clip is known).
std::string status_text();
