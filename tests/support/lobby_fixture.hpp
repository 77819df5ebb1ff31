#pragma once
// The app signed in and resting in the lobby, with a known player.

#include "View/MainView.hpp"
#include "runtime/text_field.hpp"
#include "startGame.hpp"
#include "support/app_fixture.hpp"

class LobbyTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        runtime->advanceFrames(1);
        Globe& g = Globe::self();
        g.userName = "ann";
        g.user_level = 2;
        g.user_coins = 4200;
        g.Gold_Coin = 15;
        g.user_xp = 50;
        g.user_req_xp = 100;
        startGame::init();
        view = static_cast<MainView*>(root().held("MainView").get());  // the root clip owns it
    }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    MainView* view = nullptr;
};
