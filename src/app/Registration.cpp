#include "Registration.hpp"

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "common/status_line.hpp"
#include "common/user_storage.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"
#include "sign_in_screen.hpp"
#include "startGame.hpp"

namespace {
struct RegisteredOk {
    void onOk(rt::Event&) {
        rt::Element* r = sign_in_screen::reg_mc();
        rt::Element* alert = r ? r->getChildByName("alert") : nullptr;
        if (alert && alert->runtime()) alert->runtime()->tweens().slide(*alert, 0, -700, 2, rt::ease::elasticOut);
        if (rt::Element* ok = alert ? alert->findDescendant("ok_btn") : nullptr)
            ok->removeEventListener(rt::pointer::CLICK, this, &RegisteredOk::onOk);
        startGame::init();
    }
};
RegisteredOk g_registered_ok;
}  // namespace

void Registration::do_registration(const rt::Record& record, const std::string& typed_password) {
    if (!sign_in_screen::may_sign_in()) {
        rt::log::info("registration not sent: another sign-in is under way or done");
        return;
    }
    call_once(sign_in_screen::kRegistrationPath, record, [record, typed_password](const rt::Record& answer) {
        const rt::Value& m = answer.get("message");
        write_status("Msg:" + rt::to_text(m));
        Globe& g = Globe::self();
        const bool email = rt::to_text(record.get("type")) == "email";
        if (sign_in_screen::lobby_open()) return;  // another sign-in was answered first
        if (rt::message_is(m, "Successfully inserted")) {
            if (rt::Element* r = sign_in_screen::reg_mc())
                if (rt::Element* panel = r->getChildByName("registerPanel_mc")) {
                    if (auto* t = dynamic_cast<rt::TextField*>(panel->findDescendant("msg_txt")))
                        t->text = "User Register Success";
                    if (panel->runtime()) panel->runtime()->tweens().slide(*panel, 824.55, -15.95, 1);
                }
            g.FB_LOG = false;
            sign_in_screen::show_alert("User Registration Completed...");
            rt::Record stored = record;
            if (email) {
                stored.set("original_password", typed_password);
            } else {
                g.FB_LOG = true;
                Globe::setText(g.FB_ImageURL, record.get("avatar"));
            }
            user_storage::addValues(stored);
            // The server keeps the name trimmed; the calls that follow must name it so.
            const rt::Value& kept = answer.get("userName");
            sign_in_screen::take_figures(answer, sign_in_screen::Answer::Registration,
                                         kept.is_string() ? kept : record.get("userName"));
            sign_in_screen::arm_alert_ok(&g_registered_ok, &RegisteredOk::onOk);
        } else if (rt::message_is(m, "UserName already Exists")) {
            sign_in_screen::show_alert("User Already Exist");
        } else if (rt::message_is(m, "Invalid User Name")) {
            sign_in_screen::show_alert("User name: 1 to 32 letters, no invisible or control characters");
        } else if (rt::message_is(m, "Successfully Logged In")) {
            rt::Record stored = record;
            stored.set("userName", answer.get("userName"));  // the server may have made the name unique
            user_storage::addValues(stored);
            sign_in_screen::take_figures(answer, sign_in_screen::Answer::Facebook);
            g.FB_LOG = true;
            startGame::init();
        }
    });
}
