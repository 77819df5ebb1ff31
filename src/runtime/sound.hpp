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
    using Output = std::function<void(const std::string& class_name, const SoundDef& def, int times)>;
    struct Played {
        std::string name;
        int times;
    };

    explicit Sound(const ArtLibrary& art) : art_(art) {}
    /// Plays the sound `class_name` `times` times over; false (and nothing heard) when the art
    /// has no such sound.
    bool play(const std::string& class_name, int times = 1);
    const std::vector<Played>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
    void setOutput(Output out) { output_ = std::move(out); }

private:
    const ArtLibrary& art_;
    std::vector<Played> played_;
    Output output_;
};

}  // namespace rt
