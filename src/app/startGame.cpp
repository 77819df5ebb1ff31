#include "startGame.hpp"

#include "View/MainView.hpp"
#include "common/Globe.hpp"
#include "runtime/text_field.hpp"

void startGame::init() {
    rt::Clip* root = Globe::self().realStage;
    // Two sign-ins may both succeed (the Facebook button also runs the remembered one): the
    // first opens the lobby; the account flows drop the later one.
    if (!root || root->currentFrame() == 3) return;
    root->gotoAndStop(3);
    root->hold("MainView", std::make_shared<MainView>(*root));
    if (auto* msg = dynamic_cast<rt::TextField*>(root->getChildByName("msg_txt"))) msg->text = "Game started";
}
