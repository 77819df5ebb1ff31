#pragma once
// Runs both checkers of recorded rounds over the same file: `orvanta verify --json` and the
// README's own Python checker (tests/tools/check_round.py), which shares no code with the game.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/json_value.hpp"
#include "runtime/value.hpp"

/// One JSON line a round from `command`.
inline std::vector<nlohmann::json> checker_lines(const std::string& command) {
    std::vector<nlohmann::json> out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(nlohmann::json::parse(text.substr(start, nl - start), nullptr, false));
    return out;
}

/// Both checkers give each round the same verdict and deal, and every value the Python checker
/// recomputes is the one `orvanta verify` recomputed. Gives the verdicts, in order.
inline std::vector<std::string> expect_checkers_agree(const std::vector<rt::Record>& rounds,
                                                      const std::filesystem::path& dir) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : rounds) list.push_back(rt::to_json(rt::Value(r)));
    std::filesystem::path file = dir / "rounds-to-check.json";
    std::ofstream(file) << list.dump();
    auto ours = checker_lines(std::string(ORVANTA_APP_BIN) + " verify --json '" + file.string() + "'");
    auto theirs = checker_lines("python3 '" + std::string(ORVANTA_ROUND_CHECKER) + "' '" + file.string() + "'");
    std::vector<std::string> verdicts;
    EXPECT_EQ(ours.size(), rounds.size());
    EXPECT_EQ(theirs.size(), rounds.size());
    for (std::size_t i = 0; i < rounds.size() && i < ours.size() && i < theirs.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i) + ": " + ours[i].dump() + "\n  the Python checker: " + theirs[i].dump());
        EXPECT_EQ(ours[i]["verdict"], theirs[i]["verdict"]);
        EXPECT_EQ(ours[i]["deal"], theirs[i]["deal"]);
        for (const auto& [what, value] : theirs[i]["lines"].items())
            EXPECT_EQ(ours[i]["lines"][what]["recomputed"], value) << what;
        verdicts.push_back(ours[i]["verdict"].get<std::string>());
    }
    return verdicts;
}
