/*
 * Sets up the sign-in frame and leads a click to one of three ways in. The constructor records the
 * stage and arms the home buttons; a click there arms the buttons of the chosen view, whose
 * handlers check the typed fields and pass a record to Registration or login_validate. The
 * Facebook way is a chain of events instead: login, then profile, then registration, with the
 * login object and the profile shared through Globe.
 */
#include "Main.hpp"

#include "Registration.hpp"
#include "SO_Check.hpp"
#include "common/Face_Book.hpp"
#include "common/Globe.hpp"
#include "common/MD5.hpp"
#include "common/status_line.hpp"
#include "login_validate.hpp"
#include "runtime/runtime.hpp"
#include "sdk/push_sdk.hpp"
#include "sign_in_screen.hpp"

using sign_in_screen::View;

Main::Main(rt::Clip& display) : display_(display) {
    Globe::self().realStage = &display;
    if (auto* block = display.getChildByName("block_mc")) block->visible = false;
    if (rt::Runtime* rt = display.runtime()) {
        // Without a runtime or a push service push_ stays null, and the rest of the frame is set
        // up all the same.
        if (auto* sdk = rt->service<sdk::PushSdk>())
            push_ = push::create(*sdk, rt->settings().get("push_app_id"),
                                           rt->settings().get("push_sender_number"));
    }
    if (auto* reg = display.getChildByName("reg_mc"))
        if (auto* page = reg->getChildByName("reg_page")) page->visible = false;
    arm("hud_mc.register_mc", &Main::onHome);
    arm("hud_mc.login_mc", &Main::onHome);
    arm("hud_mc.fb_mc", &Main::onHome);
}

// Takes this object's listeners off reg_mc and everything below it, since those elements can
// outlive it. The list grows while it is walked, so it is indexed: an iterator would not survive a
// push_back that reallocates.
Main::~Main() {
    if (rt::Element* reg = display_.getChildByName("reg_mc")) {
        std::vector<rt::Element*> all{reg};
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i]->detachAll(this);
            for (const auto& c : all[i]->children()) all.push_back(c.get());
        }
    }
}

// The path is relative to reg_mc; if that or the button is absent, nothing is armed and no error
// is raised.
void Main::arm(const char* path, void (Main::*member)(rt::Event&)) {
    if (rt::Element* reg = display_.getChildByName("reg_mc"))
        if (rt::Element* b = reg->findPath(path)) b->addEventListener(rt::pointer::CLICK, this, member);
}

void Main::onHome(rt::Event& e) {
    // An event without a current target gives an empty name, which matches no branch below.
    const std::string name = e.currentTarget ? e.currentTarget->name : std::string();
    if (name == "register_mc") {
        sign_in_screen::show_view(View::Registration);
        if (rt::Element* reg = display_.getChildByName("reg_mc"))
            if (rt::Element* page = reg->getChildByName("reg_page")) page->visible = true;
        arm("hud_mc.reg_btn", &Main::onRegister);
        arm("hud_mc.back1_mc", &Main::onBack);
    } else if (name == "login_mc") {
        SO_Check::Init();
        arm("hud_mc.login_btn", &Main::onSignIn);
        arm("hud_mc.back2_mc", &Main::onBack);
    } else if (name == "fb_mc") {
        SO_Check::Init();
        write_status("FB Login Init");
        Globe& g = Globe::self();
        g.FB_Login = Face_Book::create();
        // The listener is added before fb_login() starts, so that a success reported at once is
        // still heard.
        g.FB_Login->addEventListener(Face_Book::FB_LOGIN_SUCCESS, this, &Main::onFbLoginSuccess);
        g.FB_Login->fb_login();
    }
}

// Serves the back buttons of both views, so it hides the registration page whichever one was open.
void Main::onBack(rt::Event&) {
    if (rt::Element* reg = display_.getChildByName("reg_mc"))
        if (rt::Element* page = reg->getChildByName("reg_page")) page->visible = false;
    sign_in_screen::show_view(View::Home);
}

void Main::onRegister(rt::Event&) {
    sign_in_screen::arm_alert_hide();
    const std::string name = sign_in_screen::field_text("reg_page.userName_txt");
    const std::string pass = sign_in_screen::field_text("reg_page.pass_txt");
    const std::string confirm = sign_in_screen::field_text("reg_page.conform_txt");
    // The first failing test decides the alert: with a name and password but an empty confirmation
    // it is "Need Confirm Password", not the mismatch. Null means the form may be sent.
    const char* problem = name.empty()      ? "Need User Name"
                          : pass.empty()    ? "Need Password"
                          : confirm.empty() ? "Need Confirm Password"
                          : pass != confirm ? "Password mismatched"
                                            : nullptr;
    if (problem) {
        sign_in_screen::show_alert(problem);
        return;
    }
    // The record carries what MD5::encrypt returns, while the password as typed goes beside it as
    // a separate argument.
    Registration::do_registration(rt::Record{{"userName", name}, {"pass", MD5::encrypt(pass)}, {"type", "email"}},
                                  pass);
}

void Main::onSignIn(rt::Event&) {
    sign_in_screen::arm_alert_hide();
    const std::string name = sign_in_screen::field_text("hud_mc.name_txt");
    const std::string pass = sign_in_screen::field_text("hud_mc.pass_txt");
    if (name.empty()) {
        sign_in_screen::show_alert("Please Enter ur UserName");
        return;
    }
    if (pass.empty()) {
        sign_in_screen::show_alert("Please Enter ur Password");
        return;
    }
    login_validate::init(rt::Record{{"userName", name}, {"password", pass}, {"login_type", "email"}});
}

void Main::onFbLoginSuccess(rt::Event&) {
    write_status("FB Login Success");
    Globe& g = Globe::self();
    g.FB_Login->addEventListener(Face_Book::FB_USER_DETAILS, this, &Main::onFbUserDetails);
    g.FB_Login->profile();
}

void Main::onFbUserDetails(rt::Event&) {
    Globe& g = Globe::self();
    // The profile is read from Globe, not from the event, so it must be filled in before
    // FB_USER_DETAILS is sent.
    const rt::Record& p = g.FB_PROFILE;
    rt::Record fb{{"userName", p.get("name")}, {"avatar", p.get("image")}, {"email", p.get("email")}, {"type", "fb"},
                  {"fb_id", p.get("id")},      {"gender", p.get("gender")}};
    // The web host checks this token: an id alone signs nobody in.
    fb.set("access_token", g.FB_Login->accessToken());
    Registration::do_registration(fb);
}
