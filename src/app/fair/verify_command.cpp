#include "fair/verify_command.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "fair/round_check.hpp"
#include "runtime/json_value.hpp"

namespace fair {

namespace {
const char* verdict_name(RoundCheck::Verdict v) {
    switch (v) {
    case RoundCheck::Verdict::Verified: return "verified";
    case RoundCheck::Verdict::Mismatch: return "mismatch";
    case RoundCheck::Verdict::NotRevealed: return "not revealed";
    case RoundCheck::Verdict::Unreadable: return "unreadable";
    }
    return "";
}
nlohmann::json as_json(const RoundCheck& c) {
    nlohmann::json lines = nlohmann::json::object();
    for (const auto& l : c.lines) lines[l.what] = {{"recomputed", l.recomputed}, {"recorded", l.recorded}, {"agrees", l.agrees}};
    return {{"game", c.game}, {"round", c.round}, {"verdict", verdict_name(c.verdict)},
            {"deal", c.deal}, {"lines", lines},  {"problem", c.problem}};
}
std::vector<rt::Record> rounds_in(const nlohmann::json& doc) {
    std::vector<rt::Record> out;
    const nlohmann::json& list = doc.is_object() && doc.contains("rounds") ? doc["rounds"] : doc;
    auto add = [&out](const nlohmann::json& j) {
        rt::Value v = rt::from_json(j);
        if (v.is_record()) out.push_back(v.as_record());
    };
    if (list.is_array())
        for (const auto& j : list) add(j);
    else
        add(list);
    return out;
}
}  // namespace

std::filesystem::path kept_rounds_file(const std::filesystem::path& dataDir) {
    return dataDir / "rounds.json";
}

int run_verify(const std::vector<std::string>& files, const std::filesystem::path& dataDir, bool json,
               std::ostream& out) {
    std::vector<std::string> paths = files;
    if (paths.empty()) paths.push_back(kept_rounds_file(dataDir).string());
    int status = 0;
    for (const auto& path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        auto doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (!in || doc.is_discarded()) {
            out << path << ": not a JSON file of rounds\n";
            status = 2;
            continue;
        }
        for (const auto& round : rounds_in(doc)) {
            RoundCheck c = check_round(round);
            if (c.verdict == RoundCheck::Verdict::Mismatch || c.verdict == RoundCheck::Verdict::Unreadable)
                status = std::max(status, 1);
            if (json)
                out << as_json(c).dump() << "\n";
            else
                out << describe(c);
        }
    }
    return status;
}

}  // namespace fair
