/*
 * Checks the choices a desktop player makes and the runtime keeps: how the stage is fitted into a
 * window, which settings last until the next run, and how loud a sound comes out. Settings travel
 * through a file: one rt::Settings remembers named keys, and a second one, freshly defined, loads
 * them as the next run would. Key choices change the settings and the rt::Sound together, so those
 * tests look at both. The larger tests are driven by tables, and each row builds its own objects
 * so that none leans on the row before.
 */
#include "runtime/desktop_settings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/art_library.hpp"
#include "runtime/stage_placement.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the text is complete before the next
// line reads it. A stream makes no folders: the parent must exist already.
void write(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// Reads raw characters without skipping white space, so the result can be compared exactly with
// the text that was written.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds nothing but defaults. web_host is added to the desktop keys so that a test can watch a
// setting outside them come through a save.
rt::Settings desktop() {
    rt::Settings s;
    rt::define_desktop_settings(s);
    s.define("web_host", "", "not a desktop choice");
    return s;
}

// window and stage name the same spot twice, in window pixels and in stage units, so that one row
// checks the mapping in both directions.
struct MappingCase {
    const char* what;
    rt::ScaleMode mode;
    bool letterbox;
    int w, h;
    rt::Point window, stage;
};

// Letterboxing uses the smaller of the two scales for both axes and centres the stage. At 1100 by
// 500 that scale is 500/480, giving a stage about 833.3 wide between bars of about 133.3. At 800
// by 700 it is 1, with bars of 110 above and below, so window y 690 becomes stage y 580, past the
// stage's own 480.
TEST(StagePlacementTest, WindowPointsMapToTheStagePointDrawnThere) {
    const MappingCase cases[] = {
        {"exact fit, wide window: x stretched", rt::ScaleMode::ExactFit, false, 1600, 480, {800, 240}, {400, 240}},
        {"exact fit, corner", rt::ScaleMode::ExactFit, false, 1600, 960, {1600, 960}, {800, 480}},
        {"letterbox over exact fit, wide: the stage's left edge", rt::ScaleMode::ExactFit, true, 1100, 500,
         {1100 / 2.0 - 400 * 500 / 480.0, 0}, {0, 0}},
        {"letterbox, wide: the stage's bottom-right corner", rt::ScaleMode::ExactFit, true, 1100, 500,
         {1100 / 2.0 + 400 * 500 / 480.0, 500}, {800, 480}},
        {"letterbox, wide: the middle", rt::ScaleMode::ExactFit, true, 1100, 500, {550, 250}, {400, 240}},
        {"letterbox, wide: in the left bar, left of the stage", rt::ScaleMode::ExactFit, true, 1100, 500,
         {1100 / 2.0 - 400 * 500 / 480.0 - 500 / 480.0 * 10, 250}, {-10, 240}},
        {"letterbox, tall: the top edge below the bar", rt::ScaleMode::ExactFit, true, 800, 700, {400, 110}, {400, 0}},
        {"letterbox, tall: in the bottom bar", rt::ScaleMode::ExactFit, true, 800, 700, {0, 690}, {0, 580}},
        {"letterbox, twice the size", rt::ScaleMode::ExactFit, true, 1600, 960, {1000, 500}, {500, 250}},
        {"a stage that keeps its shape letterboxes unasked", rt::ScaleMode::ShowAll, false, 800, 700, {400, 110},
         {400, 0}},
    };
    for (const auto& c : cases) {
        rt::Stage stage(nullptr, 800, 480);
        stage.scaleMode = c.mode;
        rt::Placement p = rt::place_stage(stage, c.w, c.h, c.letterbox);
        rt::Point got = p.toStage(c.window);
        // Scales such as 500/480 have no exact binary form, so the points are compared within a
        // small tolerance.
        EXPECT_NEAR(got.x, c.stage.x, 1e-6) << c.what;
        EXPECT_NEAR(got.y, c.stage.y, 1e-6) << c.what;
        // And back: the stage point is drawn at the window point.
        EXPECT_NEAR(c.stage.x * p.sx + p.ox, c.window.x, 1e-6) << c.what;
        EXPECT_NEAR(c.stage.y * p.sy + p.oy, c.window.y, 1e-6) << c.what;
    }
}

TEST(StagePlacementTest, TheStageCoversOnlyTheMiddleOfALetterboxedWindow) {
    rt::Stage stage(nullptr, 800, 480);
    stage.scaleMode = rt::ScaleMode::ExactFit;
    // The stage spans about 133.33 to 966.67 across, and each edge goes to its nearest pixel, 133
    // and 967. The width is therefore 834, not the 833 that rounding 833.33 by itself would give,
    // which is why x + w is checked.
    rt::PixelRect wide = rt::stage_pixels(stage, rt::place_stage(stage, 1100, 500, true));
    EXPECT_EQ(wide.x, 133);
    EXPECT_EQ(wide.y, 0);
    EXPECT_EQ(wide.x + wide.w, 967);
    EXPECT_EQ(wide.h, 500);
    rt::PixelRect exact = rt::stage_pixels(stage, rt::place_stage(stage, 1100, 500, false));
    EXPECT_EQ(exact.x, 0);
    EXPECT_EQ(exact.w, 1100);
}

TEST(RememberedSettingsTest, AChoiceHoldsForTheNextRunAndTheRestOfTheFileStays) {
    TempDir dir;
    fs::path file = dir.path() / "config" / "settings.json";
    fs::create_directories(file.parent_path());
    write(file, R"({"web_host": "http://127.0.0.1:9", "sound_volume": 80})");
    rt::Settings now = desktop();
    ASSERT_EQ(now.loadFile(file), std::nullopt);
    now.set("sound_volume", "30");
    now.set("window_scale", "letterbox");
    // Just the named keys are written, and the file's other entries keep their values. An empty
    // optional means success, both here and from loadFile().
    ASSERT_EQ(now.remember(file, {"sound_volume", "window_scale"}), std::nullopt);

    rt::Settings next = desktop();
    ASSERT_EQ(next.loadFile(file), std::nullopt);
    EXPECT_EQ(next.get("sound_volume"), "30");
    EXPECT_EQ(next.get("window_scale"), "letterbox");
    EXPECT_EQ(next.get("web_host"), "http://127.0.0.1:9");
    EXPECT_EQ(next.get("fullscreen"), "off") << "a key not asked for is not written";
    // No half-written neighbour of the settings file may be left behind after a successful save.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".part")));
}

TEST(RememberedSettingsTest, AMissingFileAndFolderAreMade) {
    TempDir dir;
    fs::path file = dir.path() / "new" / "settings.json";
    rt::Settings s = desktop();
    s.set("fullscreen", "on");
    ASSERT_EQ(s.remember(file, {"fullscreen"}), std::nullopt);
    rt::Settings next = desktop();
    ASSERT_EQ(next.loadFile(file), std::nullopt);
    EXPECT_EQ(next.get("fullscreen"), "on");
}

TEST(RememberedSettingsTest, AFileThatIsNotAnObjectIsLeftForThePlayerToMend) {
    // The first text is cut short and does not parse. The other two parse, but as a list and a
    // string, which have no keys to merge a setting into.
    for (const char* text : {"{\"sound\": ", "[1, 2]", "\"on\""}) {
        TempDir dir;
        fs::path file = dir.path() / "settings.json";
        write(file, text);
        rt::Settings s = desktop();
        EXPECT_NE(s.remember(file, {"sound"}), std::nullopt) << text;
        EXPECT_EQ(slurp(file), text);
    }
}

struct ChoiceCase {
    const char* what;
    std::string sound, volume;
    rt::DesktopChoice choice;
    std::string sound_after, volume_after;
    bool muted_after;
    // The figure Sound itself reports, from 0 to 100. Muting leaves it alone, so unmuting returns
    // to the same loudness.
    int gain_percent;
};

// A step goes to the next multiple of ten in its direction, held between 0 and 100: from 75, up
// gives 80 and down gives 70. Of the two steps just the upward one clears mute; stepping down from
// 40 while muted stores 30 and stays silent.
TEST(DesktopChoiceTest, KeysStepTheVolumeAndSwitchMuteInSettingsAndSound) {
    using C = rt::DesktopChoice;
    const ChoiceCase cases[] = {
        {"mute", "on", "80", C::ToggleMute, "off", "80", true, 80},
        {"unmute", "off", "80", C::ToggleMute, "on", "80", false, 80},
        {"up a step", "on", "80", C::VolumeUp, "on", "90", false, 90},
        {"up stops at 100", "on", "100", C::VolumeUp, "on", "100", false, 100},
        {"up from a hand-set figure goes to the next round one", "on", "75", C::VolumeUp, "on", "80", false, 80},
        {"down from a hand-set figure goes to the round one below", "on", "75", C::VolumeDown, "on", "70", false, 70},
        {"down stops at 0", "on", "0", C::VolumeDown, "on", "0", false, 0},
        {"turning it up unmutes", "off", "40", C::VolumeUp, "on", "50", false, 50},
        {"turning it down keeps it muted", "off", "40", C::VolumeDown, "off", "30", true, 30},
    };
    for (const auto& c : cases) {
        rt::Settings s = desktop();
        s.set("sound", c.sound);
        s.set("sound_volume", c.volume);
        rt::ArtLibrary art;
        rt::Sound sound(art);
        // Puts the new Sound into the row's starting state, so that the choice begins with
        // settings and sound in agreement.
        rt::apply_sound_settings(s, sound);
        auto keys = rt::make_desktop_choice(s, sound, c.choice);
        EXPECT_EQ(s.get("sound"), c.sound_after) << c.what;
        EXPECT_EQ(s.get("sound_volume"), c.volume_after) << c.what;
        EXPECT_EQ(sound.muted(), c.muted_after) << c.what;
        EXPECT_EQ(sound.volume(), c.gain_percent) << c.what;
        // The names of the settings concerned, in the form remember() takes. There is at least one
        // even when nothing moved, as with a step up at 100.
        EXPECT_FALSE(keys.empty()) << c.what;
    }
}

TEST(DesktopChoiceTest, FullscreenAndScaleSwitchBackAndForth) {
    rt::Settings s = desktop();
    rt::ArtLibrary art;
    rt::Sound sound(art);
    EXPECT_FALSE(rt::fullscreen(s));
    EXPECT_EQ(rt::make_desktop_choice(s, sound, rt::DesktopChoice::ToggleFullscreen), std::vector<std::string>{"fullscreen"});
    EXPECT_TRUE(rt::fullscreen(s));
    rt::make_desktop_choice(s, sound, rt::DesktopChoice::ToggleFullscreen);
    EXPECT_FALSE(rt::fullscreen(s));
    EXPECT_FALSE(rt::letterboxed(s));
    rt::make_desktop_choice(s, sound, rt::DesktopChoice::ToggleLetterbox);
    EXPECT_TRUE(rt::letterboxed(s));
    EXPECT_EQ(s.get("window_scale"), "letterbox");
}

struct GeometryCase {
    const char* what;
    std::string x, y, w, h;
    // Empty means no position was kept, which leaves the window to be centred.
    std::optional<int> want_x, want_y;
    int want_w, want_h;
};

// A position needs both halves to be numbers: "4o" is not read as 4, and it takes the good y down
// with it. Negative places are allowed. A window of 10 by 5 is raised to 320 by 192, two fifths of
// the 800 by 480 design size, and an unreadable width falls back to 800.
TEST(WindowGeometryTest, TheRememberedPlaceIsTakenOnlyWhenItMakesSense) {
    const GeometryCase cases[] = {
        {"nothing kept: centred, the design size", "", "", "800", "480", std::nullopt, std::nullopt, 800, 480},
        {"a whole place", "40", "-20", "1024", "600", 40, -20, 1024, 600},
        {"half a position is no position", "40", "", "1024", "600", std::nullopt, std::nullopt, 1024, 600},
        {"a position that is not a number", "4o", "10", "1024", "600", std::nullopt, std::nullopt, 1024, 600},
        {"a squashed window grows back to a usable size", "0", "0", "10", "5", 0, 0, 320, 192},
        {"a size that is not a number", "", "", "wide", "480", std::nullopt, std::nullopt, 800, 480},
    };
    for (const auto& c : cases) {
        rt::Settings s = desktop();
        s.set("window_x", c.x);
        s.set("window_y", c.y);
        s.set("window_width", c.w);
        s.set("window_height", c.h);
        rt::WindowGeometry g = rt::remembered_geometry(s);
        EXPECT_EQ(g.x, c.want_x) << c.what;
        EXPECT_EQ(g.y, c.want_y) << c.what;
        EXPECT_EQ(g.width, c.want_w) << c.what;
        EXPECT_EQ(g.height, c.want_h) << c.what;
    }
}

TEST(WindowGeometryTest, AKeptPlaceComesBackFromTheFile) {
    TempDir dir;
    fs::path file = dir.path() / "settings.json";
    rt::Settings s = desktop();
    // keep_geometry() stores the place in the settings and returns the keys it used, so remember()
    // writes just those.
    ASSERT_EQ(s.remember(file, rt::keep_geometry(s, {12, 34, 1000, 700})), std::nullopt);
    rt::Settings next = desktop();
    ASSERT_EQ(next.loadFile(file), std::nullopt);
    rt::WindowGeometry g = rt::remembered_geometry(next);
    EXPECT_EQ(g.x, 12);
    EXPECT_EQ(g.y, 34);
    EXPECT_EQ(g.width, 1000);
    EXPECT_EQ(g.height, 700);
}

TEST(SoundVolumeTest, AMutedSoundIsRecordedButNotHeardAndTheVolumeReachesTheOutput) {
    rt::ArtLibrary art;
    ASSERT_EQ(art.addDocument(nlohmann::json::parse(R"({"classes": {}, "sounds": {"chip": {"tone": 2000}}})"), {}),
              std::nullopt);
    rt::Sound sound(art);
    std::vector<double> heard;
    // The output receives the gain as a fraction, so a volume of 40 arrives as 0.4.
    sound.setOutput([&](const std::string&, const rt::SoundDef&, int, double gain) { heard.push_back(gain); });
    sound.setVolume(40);
    EXPECT_TRUE(sound.play("chip"));
    sound.setMuted(true);
    EXPECT_TRUE(sound.play("chip"));
    sound.setMuted(false);
    sound.setVolume(0);
    EXPECT_TRUE(sound.play("chip"));
    // Volumes above the range are held at 100, so the last play comes out at a gain of 1.0.
    sound.setVolume(250);
    EXPECT_EQ(sound.volume(), 100);
    EXPECT_TRUE(sound.play("chip"));
    // All four plays are recorded, though two never reached the output.
    EXPECT_EQ(sound.played().size(), 4u);
    ASSERT_EQ(heard.size(), 2u) << "neither the muted nor the silent play reaches the device";
    EXPECT_DOUBLE_EQ(heard[0], 0.4);
    EXPECT_DOUBLE_EQ(heard[1], 1.0);
}

// The second argument of addDocument() decides. With an art folder given, "win.wav" is looked up
// in the sound folder, not in the art folder; with an empty path the document's file name is
// dropped, whatever it says.
TEST(SoundFilesTest, OnlyTheAppsOwnArtNamesSoundFilesAndTheyLieInTheSoundFolder) {
    rt::ArtLibrary art;
    art.setSoundDir("/opt/sounds");
    auto doc = nlohmann::json::parse(R"({"classes": {}, "sounds": {"win": {"file": "win.wav"}}})");
    ASSERT_EQ(art.addDocument(doc, "/opt/art"), std::nullopt);
    EXPECT_EQ(art.sound("win")->file, fs::path("/opt/sounds/win.wav"));
    auto package = nlohmann::json::parse(R"({"classes": {}, "sounds": {"lose": {"file": "../../etc/passwd"}}})");
    ASSERT_EQ(art.addDocument(package, {}), std::nullopt);
    EXPECT_TRUE(art.sound("lose")->file.empty()) << "a downloaded package's sound is a tone, never a file";
}

}  // namespace
