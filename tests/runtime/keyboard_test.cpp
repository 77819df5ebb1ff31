// The keyboard: a focused input field takes the editing keys, the rest stay device keys.

#include <gtest/gtest.h>

#include "runtime/keyboard.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "support/runtime_fixture.hpp"

namespace {

// Four editable fields on the stage and a listener that notes the device keys the application
// hears of. A key that a field takes for itself leaves deviceKeys as it was.
class KeyboardTest : public RuntimeFixture {
protected:
    KeyboardTest() {
        for (const char* n : {"first", "second", "away", "third"}) {
            auto f = rt::make<rt::TextField>(n, 200, 30);
            f->editable = true;
            // The count before this field is added gives its row: 0, 40, 80, 120. At 30 high, they
            // don't overlap.
            f->y = static_cast<double>(fields.size()) * 40;
            fields.push_back(f);
            runtime.stage().addChild(f);
        }
        fields[2]->x = 2000;  // off the screen: Tab passes it by
        runtime.application().addEventListener(rt::KEY_DOWN, this, &KeyboardTest::onKey);
    }
    // The runtime belongs to the base fixture and outlives this part, so a listener that points
    // here must be gone first.
    ~KeyboardTest() override { runtime.application().removeEventListener(rt::KEY_DOWN, this, &KeyboardTest::onKey); }
    void onKey(rt::KeyEvent& e) { deviceKeys.push_back(e.key); }
    void press(rt::KeyPress k) { rt::press_key(runtime, k); }
    rt::TextField* focus() { return runtime.input().focus(); }

    std::vector<std::shared_ptr<rt::TextField>> fields;
    std::vector<rt::Key> deviceKeys;
};

TEST_F(KeyboardTest, HomeAndBackspaceInAFieldEditItAndAreDeviceKeysOnlyWithoutOne) {
    runtime.input().setFocus(fields[0].get());
    runtime.input().typeText("abc");
    // The caret goes from 3 to 0, which leaves Backspace nothing to delete. The field takes the
    // key even so, and it must not come out as Back.
    press(rt::KeyPress::Home);
    press(rt::KeyPress::Backspace);
    EXPECT_EQ(deviceKeys, std::vector<rt::Key>{});
    EXPECT_EQ(fields[0]->caretPosition(), 0u);
    runtime.input().setFocus(nullptr);
    press(rt::KeyPress::Home);
    press(rt::KeyPress::Backspace);
    EXPECT_EQ(deviceKeys, (std::vector<rt::Key>{rt::Key::Home, rt::Key::Back}));
}

TEST_F(KeyboardTest, TheDevicesOwnKeysActEvenFromAField) {
    runtime.input().setFocus(fields[0].get());
    press(rt::KeyPress::DeviceHome);
    press(rt::KeyPress::Escape);
    EXPECT_EQ(deviceKeys, (std::vector<rt::Key>{rt::Key::Home, rt::Key::Back}));
}

TEST_F(KeyboardTest, TheCaretDecidesWhereTypingAndBackspaceAct) {
    runtime.input().setFocus(fields[0].get());
    // The steps share one field, and each starts from the text and caret the last one left. The
    // caret counts characters, not bytes: X and the two-byte \xC3\xA9 move it from 1 to 3, and one
    // Backspace then removes both bytes. The expected literal is split before "bc" because b and c
    // are hex digits and would be read into the escape.
    struct Step {
        std::optional<rt::KeyPress> key;
        const char* typed;
        const char* text;
        std::size_t caret;
    } steps[] = {{std::nullopt, "abc", "abc", 3},         {rt::KeyPress::Left, "", "abc", 2},
                 {rt::KeyPress::Left, "", "abc", 1},       {std::nullopt, "X\xC3\xA9", "aX\xC3\xA9" "bc", 3},
                 {rt::KeyPress::Backspace, "", "aXbc", 2}, {rt::KeyPress::Home, "", "aXbc", 0},
                 {rt::KeyPress::Backspace, "", "aXbc", 0}, {rt::KeyPress::Left, "", "aXbc", 0},
                 {rt::KeyPress::End, "", "aXbc", 4},       {rt::KeyPress::Right, "", "aXbc", 4},
                 {std::nullopt, "d", "aXbcd", 5}};
    for (const auto& s : steps) {
        if (s.key) press(*s.key);
        if (*s.typed) runtime.input().typeText(s.typed);
        EXPECT_EQ(fields[0]->text, s.text) << s.text;
        EXPECT_EQ(fields[0]->caretPosition(), s.caret) << s.text;
    }
}

TEST_F(KeyboardTest, TabWalksTheFieldsOnTheScreenAndOnlyTheFocusedOneIsMarked) {
    // With no focus yet, the first Tab takes the first field; after the last one it goes round to
    // the start.
    press(rt::KeyPress::Tab);
    EXPECT_EQ(focus(), fields[0].get());
    press(rt::KeyPress::Tab);
    EXPECT_EQ(focus(), fields[1].get());
    press(rt::KeyPress::Tab);
    EXPECT_EQ(focus(), fields[3].get());
    press(rt::KeyPress::Tab);
    EXPECT_EQ(focus(), fields[0].get());
    runtime.input().typeText("x");
    EXPECT_EQ(fields[0]->text, "x");  // Tab typed nothing
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->focused, i == 0) << i;
    // From field 0, Tab now passes both the hidden field 1 and field 2, which is off the screen.
    fields[1]->visible = false;
    press(rt::KeyPress::Tab);
    EXPECT_EQ(focus(), fields[3].get());
}

TEST_F(KeyboardTest, EnterSubmitsFromTheFocusedFieldOnly) {
    int submits = 0;
    struct Counter {
        int* n;
        void on(rt::Event&) { ++*n; }
    } counter{&submits};
    // The stage hears the submit although a field below it has the focus. The counter is a local,
    // so it has to be taken off before the test ends.
    runtime.stage().addEventListener(rt::TEXT_SUBMIT, &counter, &Counter::on);
    press(rt::KeyPress::Enter);
    EXPECT_EQ(submits, 0);
    runtime.input().setFocus(fields[1].get());
    press(rt::KeyPress::Enter);
    EXPECT_EQ(submits, 1);
    runtime.stage().removeEventListener(rt::TEXT_SUBMIT, &counter, &Counter::on);
}

}  // namespace
