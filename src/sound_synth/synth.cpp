#include "sound_synth/synth.hpp"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
std::size_t count(double seconds) {
    return static_cast<std::size_t>(std::max(0.0, seconds) * kRate);
}

double shape(std::size_t i, double attack, double decay) {
    double t = static_cast<double>(i) / kRate;
    double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-decay * std::max(0.0, t - attack));
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}
}  // namespace

Samples tone(double hz_from, double hz_to, double seconds, double attack, double decay, Wave wave) {
    Samples s(count(seconds));
    double phase = 0;
    double glide = std::log(hz_to / hz_from);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double hz = hz_from * std::exp(glide * static_cast<double>(i) / static_cast<double>(s.size()));
        phase += hz / kRate;
        phase -= std::floor(phase);
        double v = wave == Wave::Sine ? std::sin(2 * M_PI * phase) : 1 - 4 * std::abs(phase - 0.5);
        s[i] = static_cast<float>(v * shape(i, attack, decay));
    }
    return s;
}

Samples noise(double seconds, double attack, double decay, std::uint32_t seed) {
    Samples s(count(seconds));
    std::uint32_t x = seed ? seed : 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        x ^= x << 13;  // xorshift: plenty for noise, and the same on every machine
        x ^= x >> 17;
        x ^= x << 5;
        double v = static_cast<double>(x) / 2147483648.0 - 1.0;
        s[i] = static_cast<float>(v * shape(i, attack, decay));
    }
    return s;
}

void mix(Samples& into, const Samples& s, double at, double gain) {
    std::size_t from = count(at);
    if (into.size() < from + s.size()) into.resize(from + s.size(), 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i) into[from + i] += static_cast<float>(s[i] * gain);
}

void lowpass(Samples& s, double hz) {
    double a = 1 - std::exp(-2 * M_PI * hz / kRate);
    double y = 0;
    for (auto& v : s) v = static_cast<float>(y += a * (v - y));
}

void highpass(Samples& s, double hz) {
    Samples low = s;
    lowpass(low, hz);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

void finish(Samples& s, double peak) {
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::abs(v));
    if (loudest > 0)
        for (auto& v : s) v = static_cast<float>(v * peak / loudest);
    std::size_t edge = std::min(s.size() / 2, count(0.002));
    for (std::size_t i = 0; i < edge; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(edge);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

std::vector<std::uint8_t> wav_bytes(const Samples& s) {
    std::vector<std::uint8_t> out;
    auto data = static_cast<std::uint32_t>(s.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put_le(out, 36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, 1, 2);  // mono
    put_le(out, kRate, 4);
    put_le(out, kRate * 2, 4);
    put_le(out, 2, 2);
    put_le(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_le(out, data, 4);
    for (float v : s) {
        auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        put_le(out, static_cast<std::uint16_t>(q), 2);
    }
    return out;
}

}  // namespace synth
