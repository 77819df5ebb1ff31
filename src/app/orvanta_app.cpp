#include "orvanta_app.hpp"

#include "common/Amfcall.hpp"
#include "frame_steps.hpp"
#include "web_server.hpp"
#include "sdk/ad_sdk.hpp"
#include "sdk/push_sdk.hpp"

void provide_default_sdks(rt::Runtime& rt) {
    if (!rt.service<sdk::AdSdk>()) rt.provide<sdk::AdSdk>(std::make_shared<sdk::UnavailableAdSdk>(rt));
    if (!rt.service<sdk::PushSdk>()) rt.provide<sdk::PushSdk>(std::make_shared<sdk::UnavailablePushSdk>());
}

std::optional<std::string> install_app(rt::Runtime& rt) {
    provide_default_sdks(rt);
    const std::string& host = rt.settings().get("web_host");
    Amfcall::setDefaultBinding({host.empty() ? std::string() : host + web::kGatewayPath,
                                static_cast<long>(rt.settings().getInt("http_timeout_ms"))});
    std::filesystem::path art = rt.settings().get("art_dir");
    if (auto err = rt.art().loadFile(art / "app.json")) return err;
    auto root = std::dynamic_pointer_cast<rt::Clip>(rt.art().build("root"));
    if (!root) return std::string("the art has no root clip");
    root->name = "root";
    add_frame_steps(*root);
    rt.stage().addChild(root);
    root->play();
    root->enterFirstFrame();
    return std::nullopt;
}
