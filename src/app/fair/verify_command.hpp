#pragma once
// `orvanta verify [FILE...]`: checks the rounds in each file (one round's record, a list of them,
// or the seeds service's answer with its `rounds`) and says of each whether it holds up.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace fair {

/// Where the seeds panel keeps the last rounds it was given, for `orvanta verify` to check.
std::filesystem::path kept_rounds_file(const std::filesystem::path& dataDir);

/// Checks every round of `files` (none: the kept rounds file); `json`: one JSON object a round
/// on its own line (game, round, verdict, deal, lines) instead of text. Gives the exit status:
/// 0 when nothing failed, 1 when a round is a mismatch or cannot be read, 2 for a bad file.
int run_verify(const std::vector<std::string>& files, const std::filesystem::path& dataDir, bool json,
               std::ostream& out);

}  // namespace fair
