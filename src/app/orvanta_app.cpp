#include "orvanta_app.hpp"

#include "MiniGame/Solitare/GameScreen.hpp"
#include "common/Amfcall.hpp"
#include "common/Face_Book.hpp"
#include "common/card_art.hpp"
#include "common/table_felt.hpp"
#include "frame_steps.hpp"
#include "sdk/ad_sdk.hpp"
#include "sdk/push_sdk.hpp"
#include "sdk/simulated_ad_sdk.hpp"
#include "sdk/simulated_push_sdk.hpp"
#include "sdk/simulated_social_sdk.hpp"
#include "web_server.hpp"

void provide_default_sdks(rt::Runtime& rt) {
    const bool ads = rt.settings().get("ad_sdk") != "off", pushes = rt.settings().get("push_sdk") != "off";
    if (!rt.service<sdk::AdSdk>()) {
        if (ads)
            rt.provide<sdk::AdSdk>(std::make_shared<sdk::SimulatedAdSdk>(rt));
        else
            rt.provide<sdk::AdSdk>(std::make_shared<sdk::UnavailableAdSdk>(rt));
    }
    if (!rt.service<sdk::PushSdk>()) {
        if (pushes)
            rt.provide<sdk::PushSdk>(std::make_shared<sdk::SimulatedPushSdk>());
        else
            rt.provide<sdk::PushSdk>(std::make_shared<sdk::UnavailablePushSdk>());
    }
    if (!rt.service<sdk::SocialSdk>()) {
        if (rt.settings().get("social_sdk") == "off")
            rt.provide<sdk::SocialSdk>(std::make_shared<sdk::NoSocialSdk>());
        else
            rt.provide<sdk::SocialSdk>(std::make_shared<sdk::SimulatedSocialSdk>(rt));
    }
}

namespace {
/// The simulated social network's profile pictures are served by the web host.
void route_simulated_pictures(rt::Runtime& rt, const std::string& web_host) {
    if (!rt.settings().get("fb_graph_host").empty()) return;
    if (!dynamic_cast<sdk::SimulatedSocialSdk*>(rt.service<sdk::SocialSdk>())) return;
    std::string authority = web_host;
    if (auto p = authority.find("://"); p != std::string::npos) authority.erase(0, p + 3);
    authority = authority.substr(0, authority.find('/'));
    if (authority.empty()) return;
    std::size_t colon = authority.rfind(':');
    int port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
    rt.http().connectTo(Face_Book::kSimulatedGraphHost, 80, authority.substr(0, colon), port);
}
}  // namespace

std::optional<std::string> install_app(rt::Runtime& rt) {
    provide_default_sdks(rt);
    const std::string& host = rt.settings().get("web_host");
    route_simulated_pictures(rt, host);
    Amfcall::setDefaultBinding({host.empty() ? std::string() : host + web::kGatewayPath,
                                static_cast<long>(rt.settings().getInt("http_timeout_ms"))});
    std::filesystem::path art = rt.settings().get("art_dir");
    rt.art().setSoundDir(rt.settings().get("sound_dir"));
    rt.stage().backdrop = rt::Color::parse("#0d3b2a");  // the felt's colour, for the bars of a kept shape
    for (const char* file : {"app.json", "solitaire.json"})
        if (auto err = rt.art().loadFile(art / file)) return err;
    card_art::install(rt.art());
    table_felt::install(rt.art());
    auto root = std::dynamic_pointer_cast<rt::Clip>(rt.art().build("root"));
    if (!root) return std::string("the art has no root clip");
    root->name = "root";
    add_frame_steps(*root);
    rt.stage().addChild(root);
    root->play();
    root->enterFirstFrame();
    return std::nullopt;
}

std::optional<std::string> open_table(rt::Runtime& rt, const std::string& which) {
    const SolitaireVariant* v = which == "solitaire1"   ? &SolitaireVariant::drawOne()
                                : which == "solitaire3" ? &SolitaireVariant::drawThree()
                                                        : nullptr;
    if (!v) return "unknown table '" + which + "' (solitaire1 or solitaire3)";
    rt.advanceFrames(1);  // past the start frame: the root clip rests on the sign-in frame
    auto* root = static_cast<rt::Clip*>(rt.stage().children().front().get());
    rt::Element* holder = root->getChildByName("holder_mc");
    if (!holder) return std::string("the art has no holder_mc");
    auto screen = std::make_shared<GameScreen>(rt, *v);
    screen->name = v->holder;
    holder->addChild(screen);
    screen->showTableOnly();
    screen->setInitCards();
    return std::nullopt;
}
