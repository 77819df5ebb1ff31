#pragma once
// The root clip's one-line status field `test_txt`.

#include <string>

/// Who a status text is for: progress texts show only when the setting `status_line` is on;
/// a notice the player needs (the server cannot be reached) shows always.
enum class StatusFor { Developer, Player };

/// Writes `text` to the status line; skipped while the root clip is not known yet.
void write_status(const std::string& text, StatusFor reader = StatusFor::Developer);
/// What the status line shows now ("" before the root clip is known).
std::string status_text();
