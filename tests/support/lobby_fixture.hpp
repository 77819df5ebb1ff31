#pragma once
// The app signed in and resting in the lobby, with a known player.

#include "View/MainView.hpp"
#include "runtime/text_field.hpp"
#include "support/app_fixture.hpp"
#include "support/known_player.hpp"

class LobbyTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        runtime->advanceFrames(1);
        enter_lobby_as_known_player();
        view = static_cast<MainView*>(root().held("MainView").get());  // the root clip owns it
    }
    std::string text(const std::string& path) {
        auto* t = dynamic_cast<rt::TextField*>(find(path));
        return t ? t->text : "<none>";
    }
    MainView* view = nullptr;
};
