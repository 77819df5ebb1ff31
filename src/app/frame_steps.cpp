#include "frame_steps.hpp"

#include "Main.hpp"
#include "common/Globe.hpp"
#include "common/ads/conn_listener.hpp"
#include "mobile_control.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "sign_in_screen.hpp"

namespace {
/// After a sign-out the app rests on the start frame: its button leads back to sign-in.
struct SignInAgain {
    rt::Clip& root;
    void onTap(rt::Event&) {
        root.gotoAndStop(2);
        sign_in_screen::show_view(sign_in_screen::View::Home);
    }
};

void offer_sign_in_again(rt::Clip& root) {
    // A first start moves on to the sign-in frame by itself; only a signed-out player rests here.
    bool signed_out = Globe::self().userName.has_value();
    rt::Element* button = root.findDescendant("signin_again_mc");
    if (button) button->visible = signed_out;
    if (!signed_out || !button) return;
    if (auto* note = dynamic_cast<rt::TextField*>(root.findDescendant("loading_txt"))) note->text = "Signed out";
    auto way = std::make_shared<SignInAgain>(SignInAgain{root});
    button->addWeakEventListener(rt::pointer::CLICK, way, &SignInAgain::onTap);  // a later one replaces it
    root.hold("sign_in_again", way);
}

void start_frame(rt::Clip& root) {
    rt::Record options;
    rt::Runtime* rt = root.runtime();
    auto* ads = rt ? rt->service<sdk::AdSdk>() : nullptr;
    auto listener = std::make_shared<conn_listener>(ads);
    Globe::self().connection_listen = listener;
    if (ads) ads->connect(rt->settings().get("ad_sdk_key"), options, listener);
    // Replacing an earlier handler drops its key attachment with it.
    root.hold("mobile_control", mobile_control::create(root));
    offer_sign_in_again(root);
}

void sign_in_frame(rt::Clip& root) {
    root.stop();
    if (auto* stage = root.stage()) stage->scaleMode = rt::ScaleMode::ExactFit;
    root.hold("Main", std::make_shared<Main>(root));
}

void lobby_frame(rt::Clip& root) {
    root.stop();
    if (auto* block = root.getChildByName("block_mc")) block->visible = false;
}
}  // namespace

void add_frame_steps(rt::Clip& root) {
    // The blocking overlay and the exit question lie above every game, popup and panel that
    // is ever added or brought forward; the question above the overlay, so that the player
    // can always leave.
    if (auto* block = root.getChildByName("block_mc")) block->setStackLayer(1);
    if (auto* confirm = root.getChildByName("confirm_mc")) confirm->setStackLayer(2);
    root.addFrameScript(1, [&root] { start_frame(root); });
    root.addFrameScript(2, [&root] { sign_in_frame(root); });
    root.addFrameScript(3, [&root] { lobby_frame(root); });
}
