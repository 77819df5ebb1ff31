#include "SO_Check.hpp"

#include "Registration.hpp"
#include "common/Globe.hpp"
#include "common/app_runtime.hpp"
#include "common/status_line.hpp"
#include "common/user_storage.hpp"
#include "login_validate.hpp"
#include "runtime/runtime.hpp"
#include "sdk/social_sdk.hpp"
#include "sign_in_screen.hpp"

void SO_Check::Init() {
    rt::Record rec = user_storage::fetchValues();
    const rt::Value& name = rec.get("userName");
    if (name.is_nullish() || rt::to_text(name).empty()) {
        write_status("User Undefined....");
        sign_in_screen::show_view(sign_in_screen::View::SignIn);
        return;
    }
    const std::string type = rt::to_text(rec.get("login_type"));
    Globe& g = Globe::self();
    if (type == "fb") {
        write_status(rt::to_text(name) + ":" + type + ":" + rt::to_text(rec.get("fb_id")));
        g.FB_LOG = true;
        rt::Record fb{{"userName", name},
                      {"type", "fb"},
                      {"email", rec.get("email")},
                      {"fb_id", rec.get("fb_id")},
                      {"avatar", rec.get("avatar")}};
        // The web host signs nobody in by a named id alone: the network's token proves it.
        rt::Runtime* rt = app_runtime();
        if (auto* social = rt ? rt->service<sdk::SocialSdk>() : nullptr) fb.set("access_token", social->accessToken());
        Registration::do_registration(fb);
    } else if (type == "email") {
        g.FB_LOG = false;
        if (rt::to_text(rec.get("password")).empty()) {
            // Signed out (or a refused password forgotten): the name stays, the password is typed.
            sign_in_screen::show_view(sign_in_screen::View::SignIn);
            sign_in_screen::set_field_text("hud_mc.name_txt", rt::to_text(name));
            return;
        }
        login_validate::init(rec, login_validate::Origin::Remembered);
    }
}
