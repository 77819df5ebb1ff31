#include "Main.hpp"

#include "common/Globe.hpp"
#include "runtime/runtime.hpp"
#include "sdk/push_sdk.hpp"

Main::Main(rt::Clip& display) {
    Globe::self().realStage = &display;
    if (auto* block = display.getChildByName("block_mc")) block->visible = false;
    if (rt::Runtime* rt = display.runtime()) {
        if (auto* sdk = rt->service<sdk::PushSdk>())
            push_ = std::make_unique<push>(*sdk, rt->settings().get("push_app_id"),
                                           rt->settings().get("push_sender_number"));
    }
    if (auto* reg = display.getChildByName("reg_mc"))
        if (auto* page = reg->getChildByName("reg_page")) page->visible = false;
    // The home view's buttons (register, sign in, Facebook) are armed by the account flows.
}
