#include <gtest/gtest.h>

#include "Registration.hpp"
#include "common/Globe.hpp"
#include "common/MD5.hpp"
#include "login_validate.hpp"
#include "runtime/text_field.hpp"
#include "sign_in_throttle.hpp"
#include "support/app_fixture.hpp"
#include "support/service_names.hpp"
#include "support/web_fixture.hpp"

namespace {

class SignInAnswersTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        web::WebConfig c = test_web_config(dir.path());
        c.now = [] { return std::int64_t{1'800'000'000}; };  // still: the back-off cannot run out mid-test
        server = start_web_host(c);
        AmfClient(server->baseUrl() + web::kGatewayPath)
            .call(svc::kRegister,
                  rt::Record{{"userName", "ann"}, {"pass", MD5::encrypt(std::string("pw"))}, {"type", "email"}});
        runtime->settings().set("web_host", server->baseUrl());
        runtime->settings().set("http_timeout_ms", "3000");
        start();
        runtime->advanceFrames(1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.reset();
    }
    void signIn(const std::string& password) {
        login_validate::init(rt::Record{{"userName", "ann"}, {"password", password}, {"login_type", "email"}});
        runtime->advanceFrames(1);
    }
    std::string alert() { return dynamic_cast<rt::TextField*>(find("alert.msg_txt"))->text; }

    std::unique_ptr<web::WebServer> server;
};

TEST_F(SignInAnswersTest, AHeldBackSignInTellsThePlayerHowLongToWait) {
    for (int i = 0; i < web::throttle::kAccountFromAddress.freeFailures; ++i) signIn("wrong");
    EXPECT_EQ(alert(), "Incorrect user name or password");
    signIn("pw");
    EXPECT_EQ(alert(), "Too many sign-in attempts. Try again in 1 second.");
    EXPECT_EQ(root().currentFrame(), 2);  // still on the sign-in screen
}

TEST_F(SignInAnswersTest, ARegisteredNameIsTheServersTrimmedOneAndABadOneIsExplained) {
    auto reg = [&](const std::string& name) {
        Registration::do_registration(
            rt::Record{{"userName", name}, {"pass", MD5::encrypt(std::string("pw"))}, {"type", "email"}}, "pw");
        runtime->advanceFrames(1);
    };
    reg("bob\u200B");
    EXPECT_EQ(alert(), "User name: 1 to 32 letters, no invisible or control characters");
    reg("  bob  ");
    EXPECT_EQ(alert(), "User Registration Completed...");
    ASSERT_TRUE(Globe::self().userName);
    EXPECT_EQ(*Globe::self().userName, "bob");
}

}  // namespace
