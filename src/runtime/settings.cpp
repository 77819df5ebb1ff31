#include "runtime/settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rt {

void Settings::define(const std::string& key, std::string default_value, std::string help, bool secret) {
    if (!entries_.count(key)) order_.push_back(key);
    entries_[key] = {default_value, default_value, std::move(help), secret};
}

const std::string& Settings::get(const std::string& key) const {
    static const std::string empty;
    auto it = entries_.find(key);
    return it == entries_.end() ? empty : it->second.value;
}

int Settings::getInt(const std::string& key) const {
    try {
        return std::stoi(get(key));
    } catch (...) {
        return 0;
    }
}

bool Settings::set(const std::string& key, const std::string& value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    it->second.value = value;
    return true;
}

std::optional<std::string> Settings::apply(const std::string& assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) return "expected key=value, got '" + assignment + "'";
    std::string key = assignment.substr(0, eq);
    if (!set(key, assignment.substr(eq + 1))) return "unknown setting '" + key + "' (see --help)";
    return std::nullopt;
}

std::optional<std::string> Settings::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return file.string() + ": not a JSON object";
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string v;
        if (it->is_string())
            v = it->get<std::string>();
        else if (it->is_number() || it->is_boolean())
            v = it->dump();
        else
            return file.string() + ": setting '" + it.key() + "' must be text or a number";
        if (!set(it.key(), v)) return file.string() + ": unknown setting '" + it.key() + "'";
    }
    return std::nullopt;
}

std::string Settings::helpText() const {
    std::ostringstream out;
    for (const auto& k : order_) {
        const Entry& e = entries_.at(k);
        out << "  " << k << " = " << (e.secret ? std::string("(hidden)") : "\"" + e.default_value + "\"") << "\n      "
            << e.help << "\n";
    }
    return out.str();
}

std::vector<std::string> Settings::keys() const {
    return order_;
}

}  // namespace rt
