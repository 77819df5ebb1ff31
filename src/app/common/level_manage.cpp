#include "common/level_manage.hpp"

#include <algorithm>
#include <cmath>

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "runtime/bar_clip.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
constexpr double kOutY = -500;

rt::Clip* root() {
    return Globe::self().realStage;
}

void set_text(rt::Element* holder, const char* name, const std::string& text) {
    if (!holder) return;
    if (auto* t = dynamic_cast<rt::TextField*>(holder->getChildByName(name))) t->text = text;
}
}  // namespace

level_manage::level_manage() : share_(std::make_shared<FaceBook_share>()) {}

int level_manage::bar_step(int xp, int req_xp) {
    // Kept in floating point until clamped: a huge ratio would not fit an int. Any step past
    // the last shows the full bar, so one past it is as far as the step needs to go.
    double share = static_cast<double>(xp) / static_cast<double>(req_xp) * 100.0;
    double step = std::isfinite(share) ? std::floor(share + 0.5) : 0;
    return static_cast<int>(std::clamp(step, 3.0, static_cast<double>(kFullBarStep)));
}

void level_manage::init_hud() {
    Globe& g = Globe::self();
    rt::Clip* r = root();
    set_text(r, "level_txt", std::to_string(g.user_level));
    set_text(r, "coins_txt", Globe::coinsText(g.user_coins));
    pos = bar_step(g.user_xp, g.user_req_xp);
    g.percentage = pos;
    if (auto* bar = r ? dynamic_cast<rt::Clip*>(r->getChildByName("loader_mc")) : nullptr) bar->gotoAndStop(pos);
    if (rt::Element* panel = r ? r->getChildByName("Level_Up") : nullptr) {
        if (rt::Element* b = panel->findDescendant("FB_Share"))
            b->addEventListener(rt::pointer::CLICK, this, &level_manage::Facebook_Share);
        if (auto* t = dynamic_cast<rt::TextField*>(panel->findDescendant("level_txt")))
            t->text = std::to_string(g.user_level);
    }
}

void level_manage::Facebook_Share(rt::Event&) {
    rt::Clip* r = root();
    rt::Runtime* rt = r ? r->runtime() : nullptr;
    std::string store = rt ? rt->settings().get("store_link") : std::string();
    std::string host = rt ? rt->settings().get("web_host") : std::string();
    share_->init(share_post("LEVEL UP", store, host + "/lumvex_assets/FB_SHARE/Levelup.png"));
}

void level_manage::onLevelUpOk(rt::Event& e) {
    rt::Clip* r = root();
    rt::Element* panel = r ? r->getChildByName("Level_Up") : nullptr;
    if (panel && r->runtime()) r->runtime()->tweens().slide(*panel, 0, kOutY, 2, rt::ease::elasticOut);
    if (e.currentTarget) e.currentTarget->removeEventListener(rt::pointer::CLICK, this, &level_manage::onLevelUpOk);
}

void level_manage::award(int xp, std::function<void(bool)> answered) {
    Globe& g = Globe::self();
    g.user_xp += xp;
    rt::Clip* r = root();
    if (g.user_xp >= g.user_req_xp && r) {
        if (rt::Element* panel = r->getChildByName("Level_Up")) {
            r->bringToFront(panel);
            if (r->runtime()) r->runtime()->tweens().slide(*panel, 0, 0, 2, rt::ease::elasticOut);
            if (rt::Element* ok = panel->findDescendant("Level_up_ok"))
                ok->addEventListener(rt::pointer::CLICK, this, &level_manage::onLevelUpOk);
        }
    }
    rt::Record request{{"userName", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{})}, {"xp", xp}};
    call_once("palvena/palvena_levelup/levelUp", request, [this, answered](const rt::Record& a) {
        bool ok = rt::message_is(a.get("message"), "1");
        if (ok) {
            Globe& gl = Globe::self();
            Globe::setInt(gl.user_level, a.get("level"));
            Globe::setInt(gl.user_xp, a.get("xp"));
            Globe::setInt(gl.user_req_xp, a.get("reqXp"));
            Globe::setInt(gl.Gold_Coin, a.get("goldCoins"));
            init_hud();
        }
        if (answered) answered(ok);
    }, [answered] {
        if (answered) answered(false);
    });
}
