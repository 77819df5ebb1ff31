// The recipes of the game's sounds.
#include <cmath>

#include "sound_synth/synth.hpp"

namespace synth {

namespace {
double note(int semitones_from_a4) {
    return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0);
}

// A card turned over: a dry, bright flick of paper.
Samples card_flip() {
    Samples s = noise(0.07, 0.002, 70, 11);
    highpass(s, 2500);
    mix(s, tone(2600, 1700, 0.02, 0.0005, 220), 0.004, 0.25);
    finish(s, 0.6);
    return s;
}

// A card laid on the felt: a soft thump with a little paper in it.
Samples card_place() {
    Samples body = noise(0.09, 0.001, 60, 23);
    lowpass(body, 900);
    Samples s;
    mix(s, body, 0);
    mix(s, tone(190, 120, 0.06, 0.001, 70), 0, 0.5);
    Samples edge = noise(0.03, 0.0005, 160, 29);
    highpass(edge, 3000);
    mix(s, edge, 0, 0.15);
    finish(s, 0.7);
    return s;
}

// One pass of a riffle: played a dozen times over it makes a shuffle.
Samples shuffle() {
    Samples s(static_cast<std::size_t>(0.085 * kRate), 0.0f);
    const double at[] = {0.0, 0.012, 0.021, 0.034, 0.046, 0.055, 0.067};
    std::uint32_t seed = 41;
    for (double t : at) {
        Samples tick = noise(0.014, 0.0005, 320, seed++);
        highpass(tick, 1800);
        mix(s, tick, t, 0.6 + 0.4 * std::sin(t * 90));
    }
    lowpass(s, 7000);
    finish(s, 0.5);
    return s;
}

// Two clay chips knocking together: inharmonic partials that die fast, twice.
Samples chip() {
    auto knock = [] {
        Samples k;
        for (auto [hz, g] : {std::pair{2350.0, 1.0}, {3870.0, 0.6}, {5420.0, 0.35}}) mix(k, tone(hz, hz, 0.09, 0.0003, 60), 0, g);
        Samples click = noise(0.01, 0.0002, 500, 57);
        mix(k, click, 0, 0.4);
        return k;
    };
    Samples s;
    mix(s, knock(), 0);
    mix(s, knock(), 0.05, 0.55);
    finish(s, 0.6);
    return s;
}

// A won round: a bright rising arpeggio that rings out.
Samples win() {
    Samples s;
    const int steps[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        double hz = note(steps[i]);
        double at = 0.09 * i;
        double ring = i == 3 ? 3.5 : 7;
        mix(s, tone(hz, hz, 0.6, 0.005, ring, Wave::Triangle), at, 0.8);
        mix(s, tone(hz * 2, hz * 2, 0.4, 0.005, ring * 1.5), at, 0.2);
    }
    finish(s, 0.7);
    return s;
}

// A lost round: two soft notes falling, darker than the win.
Samples lose() {
    Samples s;
    mix(s, tone(note(-2), note(-2), 0.35, 0.01, 6, Wave::Triangle), 0, 0.8);                // G4
    mix(s, tone(note(-6), note(-7), 0.55, 0.01, 4, Wave::Triangle), 0.22, 0.8);             // E♭4, sagging
    lowpass(s, 1800);
    finish(s, 0.55);
    return s;
}

// Coins counted in: a short high ding, then a higher one.
Samples coin() {
    Samples s;
    mix(s, tone(note(14), note(14), 0.08, 0.001, 25), 0, 0.7);   // B5
    mix(s, tone(note(19), note(19), 0.32, 0.001, 9), 0.07, 0.9);  // E6
    mix(s, tone(note(31), note(31), 0.2, 0.001, 20), 0.07, 0.15);
    finish(s, 0.55);
    return s;
}
}  // namespace

const std::vector<GameSound>& game_sounds() {
    static const std::vector<GameSound> all{{"card_flip", card_flip}, {"card_place", card_place},
                                            {"shuffle", shuffle},     {"chip", chip},
                                            {"win", win},             {"lose", lose},
                                            {"coin", coin}};
    return all;
}

}  // namespace synth
