#pragma once
// Art as data: element trees described by class name in JSON, built on demand. Packages
// downloaded at run time join the library only after their SHA-256 matches; nothing in a
// package is ever run as code.

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "runtime/element.hpp"

namespace rt {

struct SoundDef {
    /// A WAV file, or a synthesised tone when empty.
    std::filesystem::path file;
    double toneHz = 440;
    double ms = 100;
};

class ArtLibrary {
public:
    using Generator = std::function<Element::Ptr(const std::string& class_name)>;

    /// Loads the app's own art file. Gives an error text on failure.
    std::optional<std::string> loadFile(const std::filesystem::path& file);
    /// Adds a downloaded package after checking its SHA-256 against `expected_sha256` (hex).
    /// A mismatch or a malformed package is refused and nothing of it is added.
    std::optional<std::string> loadPackage(const Bytes& bytes, const std::string& expected_sha256);
    /// Adds definitions from a parsed art document ({"classes": {...}, "sounds": {...}}).
    std::optional<std::string> addDocument(const nlohmann::json& doc, const std::filesystem::path& base_dir);

    /// Where the sound files of the app's own art files lie (else beside the art file).
    /// Downloaded packages never name sound files.
    void setSoundDir(std::filesystem::path dir) { soundDir_ = std::move(dir); }

    /// Procedural art asked for class names that have no definition (card faces, for example).
    void addGenerator(Generator g) { generators_.push_back(std::move(g)); }

    bool has(const std::string& class_name) const;
    /// The names of every defined class, in order (for checks that walk all the art).
    std::vector<std::string> classNames() const {
        std::vector<std::string> out;
        for (const auto& [name, def] : classes_) out.push_back(name);
        return out;
    }
    /// A new element tree for `class_name`, named after the class; null when unknown.
    Element::Ptr build(const std::string& class_name) const;
    /// Builds one node description.
    Element::Ptr buildNode(const nlohmann::json& node) const;
    std::optional<SoundDef> sound(const std::string& class_name) const;

private:
    struct Def {
        nlohmann::json node;
        std::filesystem::path base;
    };
    Element::Ptr buildNode(const nlohmann::json& node, const std::filesystem::path& base, int depth) const;
    std::map<std::string, Def> classes_;
    std::map<std::string, SoundDef> sounds_;
    std::filesystem::path soundDir_;
    std::vector<Generator> generators_;
};

}  // namespace rt
