#pragma once
// Named settings: compiled-in defaults, overridden by a settings file and then the command line.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Settings {
public:
    /// Declares a setting with its default. `secret` settings are never printed with their value.
    void define(const std::string& key, std::string default_value, std::string help, bool secret = false);

    /// The value of a declared setting (an undeclared one is a programming error: gives "").
    const std::string& get(const std::string& key) const;
    int getInt(const std::string& key) const;
    /// Sets a declared setting; false for an unknown key.
    bool set(const std::string& key, const std::string& value);
    /// Sets a declared setting from outside (file or command line): an unknown key, or text for
    /// a setting whose default is a whole number, gives an error text.
    std::optional<std::string> assign(const std::string& key, const std::string& value);
    /// Applies "key=value"; gives an error text, or nullopt on success.
    std::optional<std::string> apply(const std::string& assignment);
    /// Reads a JSON object of key → text or number. A missing file is fine; gives an error text
    /// for a malformed file or an unknown key.
    std::optional<std::string> loadFile(const std::filesystem::path& file);
    /// Writes the current values of `keys` into the settings file, keeping whatever else it
    /// holds, so that a choice made while playing holds next time. The file is replaced whole
    /// or not at all. Gives an error text when it cannot be read back or written.
    std::optional<std::string> remember(const std::filesystem::path& file, const std::vector<std::string>& keys) const;

    /// One line a setting: key, default (secrets masked) and help.
    std::string helpText() const;
    std::vector<std::string> keys() const;

private:
    struct Entry {
        std::string value, default_value, help;
        bool secret = false;
    };
    std::map<std::string, Entry> entries_;
    std::vector<std::string> order_;
};

}  // namespace rt
