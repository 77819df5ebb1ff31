#include "login_validate.hpp"

#include <algorithm>

#include "common/Globe.hpp"
#include "common/MD5.hpp"
#include "common/call_once.hpp"
#include "common/status_line.hpp"
#include "common/user_storage.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "sign_in_screen.hpp"
#include "startGame.hpp"

namespace {
struct PromoPopup {
    void onOk(rt::Event& e) {
        if (rt::Element* popup =
                Globe::self().realStage ? Globe::self().realStage->getChildByName("popup_mc") : nullptr)
            popup->visible = false;
        if (e.currentTarget) e.currentTarget->removeEventListener(rt::pointer::CLICK, this, &PromoPopup::onOk);
    }
};
PromoPopup g_promo;

void show_promo(std::int64_t coins) {
    rt::Clip* root = Globe::self().realStage;
    rt::Element* popup = root ? root->getChildByName("popup_mc") : nullptr;
    if (!popup) return;
    popup->visible = true;
    root->bringToFront(popup);
    if (auto* t = dynamic_cast<rt::TextField*>(popup->findDescendant("promo_txt")))
        t->text = "You Received " + std::to_string(coins) + " promo Coins...";
    if (rt::Element* ok = popup->findDescendant("ok_btn"))
        ok->addEventListener(rt::pointer::CLICK, &g_promo, &PromoPopup::onOk);
}
}  // namespace

namespace {
/// A remembered sign-in the server turned down: the player gets the form back, with the name
/// filled in, instead of a Sign in button that would send the same password again.
void offer_form(const rt::Value& name) {
    sign_in_screen::show_view(sign_in_screen::View::SignIn);
    sign_in_screen::set_field_text("hud_mc.name_txt", rt::to_text(name));
    sign_in_screen::set_field_text("hud_mc.pass_txt", "");
}
}  // namespace

void login_validate::init(const rt::Record& record, Origin origin) {
    if (!sign_in_screen::may_sign_in()) {
        rt::log::info("sign-in not sent: another sign-in is under way or done");
        return;
    }
    const rt::Value& password = record.get("password");
    rt::Record request{{"userName", record.get("userName")},
                       {"original_password", password},
                       {"pass", MD5::encrypt(rt::to_text(password))},
                       {"type", "email"}};
    // This call's own handler: it hears this call's answer only, so what it remembers is the
    // password this call sent.
    call_once(sign_in_screen::kSignInPath, request, [request, origin](const rt::Record& answer) {
        write_status("");
        const rt::Value& m = answer.get("message");
        const bool remembered = origin == Origin::Remembered;
        if (rt::message_is(m, "User name and password correct")) {
            if (sign_in_screen::lobby_open()) return;
            std::int64_t promo = rt::to_int64(answer.get("promo_coins"));
            if (promo >= 1) show_promo(promo);
            user_storage::addValues(request);
            sign_in_screen::take_figures(answer, sign_in_screen::Answer::SignIn);
            Globe::self().FB_LOG = false;
            startGame::init();
        } else if (rt::message_is(m, "Incorrect user name or password")) {
            if (remembered) {
                user_storage::forgetPassword();
                offer_form(request.get("userName"));
            }
            sign_in_screen::show_alert("Incorrect user name or password", 0);
            sign_in_screen::arm_alert_hide();
        } else if (rt::message_is(m, "Too Many Attempts")) {
            if (remembered) offer_form(request.get("userName"));
            // The server holds back an account or address after repeated wrong passwords.
            std::int64_t wait = std::max<std::int64_t>(1, rt::to_int64(answer.get("retry_after")));
            sign_in_screen::show_alert("Too many sign-in attempts. Try again in " + std::to_string(wait) +
                                           (wait == 1 ? " second." : " seconds."),
                                       0);
            sign_in_screen::arm_alert_hide();
        }
    });
}
