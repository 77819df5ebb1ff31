// The sign-in form from the keyboard: Tab to the next field, Enter submits.

#include <gtest/gtest.h>

#include "runtime/keyboard.hpp"
#include "runtime/text_field.hpp"
#include "support/app_fixture.hpp"

namespace {

class SignInKeysTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        runtime->advance(500);
    }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
};

TEST_F(SignInKeysTest, TabMovesThroughTheFormAndEnterSubmitsIt) {
    tap("login_mc");  // nothing remembered: the form slides in
    runtime->advance(1000);
    tap("hud_mc.name_txt");
    runtime->input().typeText("kim");
    rt::press_key(*runtime, rt::KeyPress::Tab);
    EXPECT_EQ(runtime->input().focus(), find("hud_mc.pass_txt"));
    EXPECT_EQ(text("hud_mc.name_txt"), "kim");
    rt::press_key(*runtime, rt::KeyPress::Enter);  // no password yet
    runtime->advance(2100);
    EXPECT_EQ(text("alert.msg_txt"), "Please Enter ur Password");
    EXPECT_EQ(find("alert")->y, -100);
}

TEST_F(SignInKeysTest, EnterOnTheRegistrationPageSubmitsTheRegistration) {
    tap("register_mc");
    runtime->advance(1000);
    tap("userName_txt");
    runtime->input().typeText("kim");
    rt::press_key(*runtime, rt::KeyPress::Enter);
    runtime->advance(2100);
    EXPECT_EQ(text("alert.msg_txt"), "Need Password");
}

}  // namespace
