// make_sounds DIR: writes the game's sounds into DIR as WAV files (run by the build).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "sound_synth/synth.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sounds DIR\n";
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& sound : synth::game_sounds()) {
        auto bytes = synth::wav_bytes(sound.make());
        std::ofstream out(dir / (sound.name + ".wav"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::cerr << "cannot write " << (dir / (sound.name + ".wav")).string() << "\n";
            return 1;
        }
    }
    return 0;
}
