// The sign-in screen against a real web host, run after run on one data folder: the session
// the app's calls carry, and what a remembered social sign-in shows.

#include <gtest/gtest.h>

#include "common/level_manage.hpp"
#include "runtime/bitmap.hpp"
#include "runtime/text_field.hpp"
#include "social_token/social_token.hpp"
#include "support/app_fixture.hpp"
#include "support/web_fixture.hpp"

namespace {

class SignInFlowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The key the game makes with the player's data, shared by the network and the host.
        runtime->settings().set("social_key", social_token::load_or_create_key(dir.path() / "data" / "social.key"));
        // A new port every run, as the embedded web host gets.
        server = start_web_host(test_web_config(dir.path(), 0, runtime->settings().get("social_key")));
        runtime->settings().set("web_host", server->baseUrl());
        start();
        runtime->advance(500);
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.reset();
    }
    /// Quits and starts again on the same data folder, with the web host on another port.
    void restart() {
        TearDown();
        SetUp();
    }
    void type(const std::string& path, const std::string& text) {
        auto* f = dynamic_cast<rt::TextField*>(find(path));
        ASSERT_NE(f, nullptr) << path;
        f->text = text;
    }
    void registerByEmail(const std::string& name, const std::string& pass) {
        tap("register_mc");
        runtime->advance(1000);
        type("userName_txt", name);
        type("reg_page.pass_txt", pass);
        type("conform_txt", pass);
        tap("reg_btn");
        runtime->advance(2500);
        tap("alert.ok_btn");
        runtime->advance(2500);
        ASSERT_EQ(root().currentFrame(), 3);
    }
    std::vector<std::string> sql(const std::string& q) { return sql_rows(dir.path() / "server" / "orvanta.db", q); }
    std::string lobbyName() {
        auto* t = dynamic_cast<rt::TextField*>(find("name_txt"));
        return t ? t->text : "";
    }

    std::unique_ptr<web::WebServer> server;
};

TEST_F(SignInFlowTest, TheFacebookButtonBesideARememberedSignInLeavesTheLobbysPlayerHisSession) {
    registerByEmail("dora", "pw");
    restart();
    tap("fb_mc");  // the remembered sign-in and the social one
    runtime->advance(1000);
    ASSERT_EQ(root().currentFrame(), 3);
    if (find("social_dialog")) tap("social_dialog.social_ok_mc");
    runtime->advance(2000);
    EXPECT_EQ(lobbyName(), "dora");
    // The social account was neither made nor signed in.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM players"), std::vector<std::string>{"1"});
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sessions s JOIN players p ON p.id = s.player_id WHERE p.name <> 'dora'"),
              std::vector<std::string>{"0"});
    // A later call of the lobby's player is answered, not refused.
    bool answered = false;
    Globe::self().lvl_manage.award(10, [&answered](bool) { answered = true; });
    runtime->advance(500);
    EXPECT_TRUE(answered);
}

TEST_F(SignInFlowTest, ARememberedSocialPictureShowsAfterARestart) {
    tap("fb_mc");
    runtime->advance(200);
    tap("social_dialog.social_ok_mc");
    runtime->advance(2000);
    ASSERT_EQ(root().currentFrame(), 3);
    for (int run = 0; run < 2; ++run) {
        auto* image = dynamic_cast<rt::PictureBox*>(find("image"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->visible) << "run " << run;
        EXPECT_TRUE(image->loaded()) << "run " << run << ": " << image->url();
        restart();
        tap("login_mc");
        runtime->advance(2000);
        ASSERT_EQ(root().currentFrame(), 3);
    }
}

}  // namespace
