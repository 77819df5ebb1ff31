/*
 * Plays short text scripts through the ScriptDriver on a small stage and checks what they did or
 * how they failed. The driver never moves the clock itself: it hands back a Wait step, the
 * fixture's run advances the runtime by that much and calls it again, until the step is Done or
 * Failed. Taps reach the stage as real pointer events, which the fixtures count or time through
 * listeners.
 */
#include "runtime/script_driver.hpp"

#include <gtest/gtest.h>

#include "runtime/clip.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"
#include "support/runtime_fixture.hpp"

namespace {

class ScriptDriverTest : public RuntimeFixture {
protected:
    ScriptDriverTest() {
        auto root = rt::make<rt::Clip>("root", 2);
        // Stopped, the two-frame clip stays on frame 1 however long a script waits, which the
        // frame checks rely on.
        root->stop();
        auto dialog = rt::make<rt::Element>("confirm_mc");
        auto yes = rt::make<rt::Shape>("yes_mc");
        // The offset is in the drawing, while the element's own x stays 0. The script's "expect
        // yes_mc x 0.001" passes on that, so numbers are compared with a little slack.
        yes->rect({100, 100, 50, 30}, rt::Color{});
        dialog->addChild(yes);
        auto field = rt::make<rt::TextField>("name_txt", 100, 20);
        field->editable = true;
        dialog->addChild(field);
        root->addChild(dialog);
        runtime.stage().addChild(root);
        yes->addEventListener(rt::pointer::CLICK, this, &ScriptDriverTest::onYes);
    }
    void onYes(rt::Event&) { ++yesTaps; }
    // Each call makes a new driver on the same runtime: the stage and clock carry over, the
    // driver's own state does not. Without a screenshot function, a shot command fails.
    rt::ScriptDriver::Step run(std::vector<std::string> lines, const rt::ScriptDriver::Screenshot& shot = {}) {
        rt::ScriptDriver d(std::move(lines), "t.orv");
        rt::ScriptDriver::Step s;
        do {
            s = d.run(runtime, shot);
            if (s.kind == rt::ScriptDriver::Step::Wait) {
                // A negative wait asks for one frame, any other for that many milliseconds.
                if (s.waitMs < 0)
                    runtime.advanceFrames(1);
                else
                    runtime.advance(s.waitMs);
            }
        } while (s.kind == rt::ScriptDriver::Step::Wait);
        return s;
    }
    int yesTaps = 0;
};

TEST_F(ScriptDriverTest, TapsTypesWaitsAndChecks) {
    // What follows the element's name is typed as it stands, with its space. An element can be
    // named by its path or by its bare name.
    auto s = run({"# comment", "", "tap confirm_mc.yes_mc", "type name_txt ann lee", "wait 1.5",
                  "expect name_txt text ann lee", "expect yes_mc x 0.001", "expect root frame 1",
                  "expect confirm_mc visible true"});
    EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Done) << s.error;
    EXPECT_EQ(yesTaps, 1);
    // Script waits are in seconds, the clock in milliseconds: 1.5 gives 1500, and the other
    // commands add next to nothing.
    EXPECT_NEAR(runtime.scheduler().nowMs(), 1500, 1);
}

TEST_F(ScriptDriverTest, FailuresNameTheLineAndWhatWentWrong) {
    // The error need only contain the text. Line numbers count from 1, so a failure in the second
    // line reads "t.orv:2".
    struct Case {
        std::vector<std::string> lines;
        std::string says;
    } cases[] = {
        {{"wait 0", "tap nothing_mc"}, "t.orv:2: no element 'nothing_mc'"},
        {{"jump root"}, "t.orv:1: unknown command 'jump'"},
        {{"expect root frame 2"}, "expected root frame to be '2', but it is '1'"},
        {{"expect root text x"}, "has no property 'text'"},
        {{"type root hello"}, "is not an input field"},
        {{"key power"}, "unknown key 'power'"},
        {{"wait soon"}, "wait needs a number"},
        {{"shot a.png"}, "screenshots are not available"},
    };
    for (const auto& c : cases) {
        auto s = run(c.lines);
        EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Failed) << c.says;
        EXPECT_NE(s.error.find(c.says), std::string::npos) << s.error;
    }
}

TEST_F(ScriptDriverTest, AShotTakesAnOptionalPixelSize) {
    // With no size given, the backend is asked for 0 by 0. A size needs both numbers, neither of
    // them zero nor as large as 9000.
    struct Case {
        std::string line;
        int w, h;          // the size asked of the backend
        std::string says;  // or the error
    } cases[] = {
        {"shot a.png", 0, 0, ""},
        {"shot a.png 1600 960", 1600, 960, ""},
        {"shot a.png 1600", 0, 0, "optional size W H"},
        {"shot a.png 0 480", 0, 0, "optional size W H"},
        {"shot a.png 800 x", 0, 0, "optional size W H"},
        {"shot a.png 9000 480", 0, 0, "optional size W H"},
    };
    for (const auto& c : cases) {
        // 0 is a real request here, so -1 stands for a backend that was not called.
        int w = -1, h = -1;
        auto s = run({c.line}, [&](const std::filesystem::path&, int sw, int sh) -> std::optional<std::string> {
            w = sw, h = sh;
            return std::nullopt;
        });
        if (c.says.empty()) {
            EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Done) << c.line << ": " << s.error;
            EXPECT_EQ(w, c.w) << c.line;
            EXPECT_EQ(h, c.h) << c.line;
        } else {
            EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Failed) << c.line;
            EXPECT_NE(s.error.find(c.says), std::string::npos) << s.error;
            EXPECT_EQ(w, -1) << c.line << " reached the backend";
        }
    }
}

TEST_F(ScriptDriverTest, TapOnAHiddenElementFails) {
    // Hides the parent only; yes_mc's own flag stays true, so the driver has to look further up
    // the tree.
    rt::ScriptDriver::resolve(runtime, "confirm_mc")->visible = false;
    auto s = run({"tap yes_mc"});
    EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Failed);
    EXPECT_NE(s.error.find("not visible"), std::string::npos);
    EXPECT_EQ(yesTaps, 0);
}

TEST_F(ScriptDriverTest, ScriptStopsWhenTheAppQuits) {
    // The second line would fail if it ran, as no such element exists. Done therefore shows that
    // the script ended at the quit.
    auto s = run({"key back", "expect nothing_here visible true"});
    EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Done);
    EXPECT_TRUE(runtime.quitRequested());
}

}  // namespace

namespace {

// Adds the clock times at which the finger went down and came up; -1 means it has not happened.
class PressTest : public ScriptDriverTest {
protected:
    PressTest() {
        auto* yes = runtime.stage().findPath("yes_mc");
        yes->addEventListener(rt::pointer::DOWN, this, &PressTest::onDown);
        yes->addEventListener(rt::pointer::UP, this, &PressTest::onUp);
    }
    void onDown(rt::Event&) { downAt = runtime.scheduler().nowMs(); }
    void onUp(rt::Event&) { upAt = runtime.scheduler().nowMs(); }
    double downAt = -1, upAt = -1;
};

TEST_F(PressTest, PressHoldsTheFingerDownUntilRelease) {
    auto s = run({"press confirm_mc.yes_mc", "wait 0.5", "release"});
    EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Done) << s.error;
    EXPECT_NEAR(downAt, 0, 1);
    EXPECT_NEAR(upAt, 500, 1);
    EXPECT_EQ(yesTaps, 1);  // lifted over the element: a tap, too
    // A new script with the finger already up: there is nothing to release, and that is an error
    // rather than a silent pass.
    s = run({"release"});
    EXPECT_EQ(s.kind, rt::ScriptDriver::Step::Failed);
    EXPECT_NE(s.error.find("release without a press"), std::string::npos) << s.error;
}

}  // namespace
