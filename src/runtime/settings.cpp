#include "runtime/settings.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "runtime/json_text.hpp"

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

namespace {
bool whole_number(const std::string& s) {
    long long n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}
}  // namespace

bool Settings::set(const std::string& key, const std::string& value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    it->second.value = value;
    return true;
}

std::optional<std::string> Settings::assign(const std::string& key, const std::string& value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return "unknown setting '" + key + "' (see --help)";
    // A setting whose default is a whole number takes only whole numbers: "abc" would read as 0.
    if (whole_number(it->second.default_value) && !whole_number(value))
        return "setting '" + key + "': '" + value + "' is not a whole number";
    it->second.value = value;
    return std::nullopt;
}

std::optional<std::string> Settings::apply(const std::string& assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) return "expected key=value, got '" + assignment + "'";
    return assign(assignment.substr(0, eq), assignment.substr(eq + 1));
}

std::optional<std::string> Settings::loadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto j = parse_json_text(text, error);
    if (!j) return file.string() + ": " + error;
    if (!j->is_object()) return file.string() + ": not a JSON object (expected { \"key\": value, ... })";
    for (auto it = j->begin(); it != j->end(); ++it) {
        std::string v;
        if (it->is_string())
            v = it->get<std::string>();
        else if (it->is_number() || it->is_boolean())
            v = it->dump();
        else
            return file.string() + ": setting '" + it.key() + "' must be text or a number";
        if (auto err = assign(it.key(), v)) return file.string() + ": " + *err;
    }
    return std::nullopt;
}

std::optional<std::string> Settings::remember(const std::filesystem::path& file,
                                              const std::vector<std::string>& keys) const {
    nlohmann::json doc = nlohmann::json::object();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto j = parse_json_text(text, error);
        // A file the player broke by hand is left for them to mend, not overwritten.
        if (!j || !j->is_object()) return file.string() + ": not a JSON object, left as it is";
        doc = std::move(*j);
    }
    for (const auto& k : keys) {
        auto it = entries_.find(k);
        if (it != entries_.end()) doc[k] = it->second.value;
    }
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << doc.dump(1) << "\n";
        if (!out.flush()) return "cannot write " + part.string();
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return "cannot replace " + file.string();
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
