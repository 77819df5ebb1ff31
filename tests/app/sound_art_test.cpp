// Every sound the game plays is defined in its art, as a file the build made.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/art_library.hpp"

TEST(SoundArt, EverySoundTheGamePlaysIsAFileTheBuildMade) {
    rt::ArtLibrary art;
    art.setSoundDir(ORVANTA_SOUND_DIR);
    ASSERT_EQ(art.loadFile(std::filesystem::path(ORVANTA_ART_DIR) / "app.json"), std::nullopt);
    for (const char* name : {"card", "card_arrange", "card_flip", "chip", "win", "lose", "coin"}) {
        auto def = art.sound(name);
        ASSERT_TRUE(def) << name << " is not in the art";
        ASSERT_FALSE(def->file.empty()) << name << " is only a tone";
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(def->file, ec), 44u) << def->file << " is missing or empty";
    }
}
