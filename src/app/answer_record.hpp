#pragma once
// Scripted plays only: every answer the embedded web host gives, one JSON line each, so that a
// check after the run can read that none tells what it should not (a seed not yet revealed, a
// card still face-down). Of the requests only the round and its move log are kept, never a
// credential.

#include <filesystem>

#include "web_server.hpp"

/// A hook for WebConfig::answered that appends {"call", "roundId", "round_moves", "answer"} lines
/// to `file` (made anew).
decltype(web::WebConfig::answered) record_answers_to(const std::filesystem::path& file);
