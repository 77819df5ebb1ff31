#include "startGame.hpp"

#include "common/Globe.hpp"
#include "runtime/text_field.hpp"

namespace {
std::function<void()>& lobby_builder() {
    static std::function<void()> build;
    return build;
}
} // namespace

void startGame::setLobbyBuilder(std::function<void()> build) { lobby_builder() = std::move(build); }

void startGame::init() {
    rt::Clip* root = Globe::self().realStage;
    if (!root) return;
    root->gotoAndStop(3);
    if (lobby_builder()) lobby_builder()();
    if (auto* msg = dynamic_cast<rt::TextField*>(root->getChildByName("msg_txt"))) msg->text = "Game started";
}
