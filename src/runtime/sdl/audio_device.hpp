#pragma once
// The sound device, when there is one. Without one the game plays on in silence: nothing is
// printed, the log says why once.

#include <SDL_mixer.h>

#include <map>
#include <string>

#include "runtime/art_library.hpp"

namespace rt {

class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool open() const { return open_; }
    /// Plays `def` `times` over at `gain` (0–1); its samples are made once per class name.
    void play(const std::string& name, const SoundDef& def, int times, double gain);

private:
    Mix_Chunk* make(const SoundDef& def);
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace rt
