#pragma once
// The game's sounds are made by this code when the game is built: tones, noise and shaping,
// written out as WAV files. Everything is deterministic, so a build makes the same files.

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
/// Mono samples in −1 … 1.
using Samples = std::vector<float>;

enum class Wave { Sine, Triangle };

/// A tone gliding from `hz_from` to `hz_to` (exponentially), rising in `attack` seconds and
/// dying away by `decay` (the amplitude falls by e every 1/decay seconds).
Samples tone(double hz_from, double hz_to, double seconds, double attack, double decay, Wave wave = Wave::Sine);
/// White noise shaped the same way; `seed` makes it repeatable.
Samples noise(double seconds, double attack, double decay, std::uint32_t seed);
/// Mixes `s` into `into` from `at` seconds on, scaled by `gain` (grows `into` as needed).
void mix(Samples& into, const Samples& s, double at, double gain = 1.0);
/// One-pole filters: keep what lies below (lowpass) or above (highpass) `hz`.
void lowpass(Samples& s, double hz);
void highpass(Samples& s, double hz);
/// Scales so that the loudest sample is `peak`, then fades the first and last milliseconds so
/// the sound starts and stops without a click.
void finish(Samples& s, double peak);

/// 16-bit PCM, mono, kRate: a whole WAV file.
std::vector<std::uint8_t> wav_bytes(const Samples& s);

struct GameSound {
    std::string name;  ///< the file is name + ".wav"
    Samples (*make)();
};
/// Card flip, card place, shuffle, chip, win, lose and coin.
const std::vector<GameSound>& game_sounds();

}  // namespace synth
