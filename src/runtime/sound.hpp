#pragma once
// Sounds by class name. Every play is recorded (tests read the list); a backend with audio
// also makes it heard, at the player's volume, unless the sound is muted.

#include <functional>
#include <string>
#include <vector>

#include "runtime/art_library.hpp"

namespace rt {

class Sound {
public:
    /// `gain`: 0 (silent) to 1 (full volume).
    using Output = std::function<void(const std::string& class_name, const SoundDef& def, int times, double gain)>;
    struct Played {
        std::string name;
        int times;
    };

    explicit Sound(const ArtLibrary& art) : art_(art) {}
    /// Plays the sound `class_name` `times` times over; false (and nothing heard) when the art
    /// has no such sound. A muted or silent sound is still recorded as played.
    bool play(const std::string& class_name, int times = 1);
    const std::vector<Played>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
    void setOutput(Output out) { output_ = std::move(out); }

    /// Volume in percent, kept within 0–100.
    void setVolume(int percent);
    int volume() const { return volume_; }
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

private:
    const ArtLibrary& art_;
    std::vector<Played> played_;
    Output output_;
    int volume_ = 100;
    bool muted_ = false;
};

}  // namespace rt
