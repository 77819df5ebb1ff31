#pragma once
// Sounds by class name. Every play is recorded (tests read the list); a backend with audio
// also makes it heard.

#include <functional>
#include <string>
#include <vector>

#include "runtime/art_library.hpp"

namespace rt {

class Sound {
public:
    using Output = std::function<void(const std::string& class_name, const SoundDef& def)>;

    explicit Sound(const ArtLibrary& art) : art_(art) {}
    /// Plays the sound `class_name`; false (and nothing heard) when the art has no such sound.
    bool play(const std::string& class_name);
    const std::vector<std::string>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
    void setOutput(Output out) { output_ = std::move(out); }

private:
    const ArtLibrary& art_;
    std::vector<std::string> played_;
    Output output_;
};

} // namespace rt
