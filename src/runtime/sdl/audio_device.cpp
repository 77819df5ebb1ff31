#include "runtime/sdl/audio_device.hpp"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cmath>

#include "runtime/log.hpp"

namespace rt {

namespace {
// The sound library's own reports (no card, no default device) would reach the terminal of
// every player without a sound card; SDL's answer says all the game needs to know.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

constexpr int kRate = 44100;
}  // namespace

AudioDevice::AudioDevice() {
    snd_lib_error_set_handler(quiet_alsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::info(std::string("no sound: ") + SDL_GetError());
        return;
    }
    open_ = Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0;
    if (!open_) {
        log::info(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    log::info(std::string("sound through ") + (driver ? driver : "an unnamed driver"));
}

AudioDevice::~AudioDevice() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::play(const std::string& name, const SoundDef& def, int times, double gain) {
    if (!open_) return;
    auto it = chunks_.find(name);
    if (it == chunks_.end()) it = chunks_.emplace(name, make(def)).first;
    if (!it->second) return;
    int channel = Mix_PlayChannel(-1, it->second, std::max(0, times - 1));
    if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

Mix_Chunk* AudioDevice::make(const SoundDef& def) {
    if (!def.file.empty()) {
        if (Mix_Chunk* c = Mix_LoadWAV(def.file.c_str())) return c;
        log::info("sound file " + def.file.string() + " unreadable (" + Mix_GetError() + "), a tone plays instead");
    }
    // A plain tone, fading out, for a sound given only as a pitch, in the device's own format.
    int rate = kRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels < 1) return nullptr;
    int n = static_cast<int>(rate * def.ms / 1000.0);
    std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels) * sizeof(Sint16);
    auto* buf = static_cast<Sint16*>(SDL_malloc(bytes));
    if (!buf) return nullptr;
    for (int i = 0; i < n; ++i) {
        double env = 1.0 - static_cast<double>(i) / n;
        auto v = static_cast<Sint16>(8000 * env * std::sin(2 * M_PI * def.toneHz * i / rate));
        for (int c = 0; c < channels; ++c) buf[i * channels + c] = v;
    }
    Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf), static_cast<Uint32>(bytes));
    if (c) c->allocated = 1;  // the samples go with the chunk
    return c;
}

}  // namespace rt
