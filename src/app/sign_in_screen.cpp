#include "sign_in_screen.hpp"

#include "common/Globe.hpp"
#include "common/app_runtime.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace sign_in_screen {

rt::Element* reg_mc() {
    rt::Clip* root = Globe::self().realStage;
    return root ? root->getChildByName("reg_mc") : nullptr;
}

void show_view(View view) {
    rt::Element* r = reg_mc();
    rt::Runtime* rt = app_runtime();
    rt::Element* strip = r ? r->getChildByName("hud_mc") : nullptr;
    if (!strip || !rt) return;
    double x = view == View::Home ? 410 : view == View::SignIn ? -400 : 1230;
    rt->tweens().slide(*strip, x, 440, 0.5);
}

void show_alert(const std::string& text, double y) {
    rt::Element* r = reg_mc();
    rt::Runtime* rt = app_runtime();
    rt::Element* alert = r ? r->getChildByName("alert") : nullptr;
    if (!alert || !rt) return;
    if (auto* msg = dynamic_cast<rt::TextField*>(alert->findDescendant("msg_txt"))) msg->text = text;
    alert->parent()->bringToFront(alert);
    rt->tweens().slide(*alert, 0, y, 2, rt::ease::elasticOut);
}

void hide_alert() {
    rt::Element* r = reg_mc();
    rt::Runtime* rt = app_runtime();
    if (rt::Element* alert = r ? r->getChildByName("alert") : nullptr; alert && rt)
        rt->tweens().slide(*alert, 0, -700, 0.5);
}

namespace {
struct AlertHide {
    void onOk(rt::Event&) { hide_alert(); }
};
AlertHide g_alert_hide;
}  // namespace

void arm_alert_hide() {
    arm_alert_ok(&g_alert_hide, &AlertHide::onOk);
}

std::string field_text(const std::string& path) {
    rt::Element* r = reg_mc();
    auto* f = r ? dynamic_cast<rt::TextField*>(r->findPath(path)) : nullptr;
    return f ? f->text : std::string();
}

void set_field_text(const std::string& path, const std::string& text) {
    rt::Element* r = reg_mc();
    if (auto* f = r ? dynamic_cast<rt::TextField*>(r->findPath(path)) : nullptr) f->text = text;
}

bool lobby_open() {
    rt::Clip* root = Globe::self().realStage;
    return root && root->currentFrame() == 3;
}

bool may_sign_in() {
    const Amfcall& gw = Globe::self().amf_instance;
    return !lobby_open() && !gw.pending(kSignInPath) && !gw.pending(kRegistrationPath);
}

void take_figures(const rt::Record& a, Answer kind, const rt::Value& request_user_name) {
    Globe& g = Globe::self();
    Globe::setText(g.userName, kind == Answer::Registration ? request_user_name : a.get("userName"));
    Globe::setInt(g.user_level, a.get("level"));
    Globe::setInt(g.user_xp, a.get("xp"));
    Globe::setInt(g.user_coins, a.get("total_coins"));
    const char* req = kind == Answer::SignIn ? "reqXp" : kind == Answer::Registration ? "req_xp" : "req_Xp";
    Globe::setInt(g.user_req_xp, a.get(req));
    if (kind == Answer::SignIn) Globe::setInt(g.Gold_Coin, a.get("goldCoins"));
    Globe::setReal(g.Bonus_day, a.get("day"));
    Globe::setReal(g.Daily_amount, a.get("bonusAmount"));
    Globe::setReal(g.Hours, a.get("hours"));
    Globe::setReal(g.Minutes, a.get("minutes"));
}

}  // namespace sign_in_screen
