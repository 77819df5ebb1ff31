#pragma once
// The whole app against a real web host on an ephemeral loopback port and its own storage.

#include "runtime/text_field.hpp"
#include "runtime/key_file.hpp"
#include "support/app_fixture.hpp"
#include "support/web_fixture.hpp"

class WebAppFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The key the game makes with the player's data, shared by the network and the host.
        runtime->settings().set("social_key", rt::load_or_create_key(dir.path() / "data" / "social.key"));
        config = test_web_config(dir.path(), 0, runtime->settings().get("social_key"));
        if (roundSeed) config.roundSeed = [seed = roundSeed] { return seed; };
        config.fixedDealSeed = dealSeed;
        if (builtPackages) config.assetsDir = ORVANTA_ASSETS_DIR;
        if (hostOnAppClock)
            config.now = [this, base = static_cast<std::int64_t>(std::time(nullptr))] {
                return base + runtime->scheduler().nowUs() / 1000000;
            };
        // A new port every run, as the embedded web host gets.
        server = start_web_host(config);
        runtime->settings().set("web_host", server->baseUrl());
        start();
        runtime->advance(500);
    }
    void TearDown() override {
        quitApp();
        server.reset();
    }
    /// The app is gone; the host stays.
    void quitApp() { AppFixture::TearDown(); }
    /// Quits and starts again on the same data folder, with the web host on another port.
    void restart() {
        TearDown();
        SetUp();
    }
    /// The host goes away: its port refuses every later call.
    void stopHost() { server.reset(); }

    void type(const std::string& path, const std::string& text) {
        auto* f = dynamic_cast<rt::TextField*>(find(path));
        ASSERT_NE(f, nullptr) << path;
        f->text = text;
    }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    /// Registers through the sign-in screen and waits in the lobby.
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
    /// Rows of a query on the host's storage, each row's columns joined by '|'.
    std::vector<std::string> sql(const std::string& q) { return sql_rows(dir.path() / "server" / "orvanta.db", q); }

    /// When set before SetUp, every solitaire round is dealt from this seed.
    std::uint64_t roundSeed = 0;
    /// When set before SetUp, every Andar Bahar game is dealt from this seed.
    std::string dealSeed;
    /// When set before SetUp, the host serves the game packages the build made.
    bool builtPackages = false;
    /// When set before SetUp, the host's clock runs with the app's virtual one.
    bool hostOnAppClock = false;
    web::WebConfig config;
    std::unique_ptr<web::WebServer> server;
};
