#include "sound_synth/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

struct Length {
    const char* name;
    double min_s, max_s;
};

TEST(GameSoundsTest, EachIsAudibleUnclippedClickFreeAndOfItsLength) {
    // Short cues stay short; the outcomes ring out a little longer.
    const Length lengths[] = {{"card_flip", 0.03, 0.15}, {"card_place", 0.03, 0.15}, {"shuffle", 0.05, 0.12},
                              {"chip", 0.08, 0.25},      {"win", 0.4, 1.2},          {"lose", 0.4, 1.2},
                              {"coin", 0.2, 0.6}};
    ASSERT_EQ(synth::game_sounds().size(), std::size(lengths));
    for (const auto& want : lengths) {
        auto it = std::find_if(synth::game_sounds().begin(), synth::game_sounds().end(),
                               [&](const synth::GameSound& g) { return g.name == want.name; });
        ASSERT_NE(it, synth::game_sounds().end()) << want.name;
        synth::Samples s = it->make();
        double seconds = static_cast<double>(s.size()) / synth::kRate;
        EXPECT_GE(seconds, want.min_s) << want.name;
        EXPECT_LE(seconds, want.max_s) << want.name;
        float peak = 0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v)) << want.name;
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.3f) << want.name << " is too quiet";
        EXPECT_LE(peak, 0.95f) << want.name << " would clip";
        EXPECT_LT(std::abs(s.front()), 0.01f) << want.name << " starts with a click";
        EXPECT_LT(std::abs(s.back()), 0.01f) << want.name << " stops with a click";
        synth::Samples again = it->make();
        EXPECT_TRUE(again == s) << want.name << " differs from one build to the next";
    }
}

TEST(WavBytesTest, TheHeaderDescribesTheSamplesThatFollow) {
    synth::Samples s{0.0f, 0.5f, -1.0f, 2.0f};  // the last is out of range: clamped, not wrapped
    auto b = synth::wav_bytes(s);
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);  // mono
    EXPECT_EQ(le(b, 24, 4), static_cast<std::uint32_t>(synth::kRate));
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(le(b, 40, 4), 8u);
    auto sample = [&](std::size_t i) { return static_cast<std::int16_t>(le(b, 44 + 2 * i, 2)); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(1), 16384);
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), 32767);
}

TEST(SynthTest, FiltersKeepTheirSideOfTheCutoff) {
    // A low and a high tone through each filter: the side kept stays loud, the other fades.
    auto loudness = [](const synth::Samples& s) {
        double sum = 0;
        for (std::size_t i = s.size() / 2; i < s.size(); ++i) sum += s[i] * s[i];
        return std::sqrt(sum / static_cast<double>(s.size() / 2));
    };
    synth::Samples low = synth::tone(100, 100, 0.2, 0, 0), high = synth::tone(8000, 8000, 0.2, 0, 0);
    synth::Samples low_lp = low, high_lp = high, low_hp = low, high_hp = high;
    synth::lowpass(low_lp, 1000);
    synth::lowpass(high_lp, 1000);
    synth::highpass(low_hp, 1000);
    synth::highpass(high_hp, 1000);
    EXPECT_GT(loudness(low_lp), 0.6);
    EXPECT_LT(loudness(high_lp), 0.1);
    EXPECT_LT(loudness(low_hp), 0.1);
    EXPECT_GT(loudness(high_hp), 0.6);
}

}  // namespace
