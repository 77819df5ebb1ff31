#pragma once
// The sign-in screen's moving parts, shared by the account flows: the view strip, the alert,
// and taking the answer's figures into the session record.

#include <string>

#include "runtime/element.hpp"
#include "runtime/value.hpp"

namespace sign_in_screen {

enum class View { Home, SignIn, Registration };

inline const std::string kSignInPath = "palvena/palvena_login/login";
inline const std::string kRegistrationPath = "palvena/palvena_registration/user_registration";

rt::Element* reg_mc();
/// Slides the strip so that `view` is on screen (0.5 s).
void show_view(View view);
/// Shows the alert with `text`, sliding in to (0, y) over 2 s with an elastic ease-out.
void show_alert(const std::string& text, double y = -100);
/// Slides the alert out of view, to (0, -700) over 0.5 s.
void hide_alert();
/// Arms the alert's OK button to slide the alert out (one handler, however often armed).
void arm_alert_hide();
/// Attaches `owner->member` to the alert's OK button (attaching twice changes nothing).
template <class Owner>
void arm_alert_ok(Owner* owner, void (Owner::*member)(rt::Event&)) {
    if (rt::Element* r = reg_mc())
        if (rt::Element* alert = r->getChildByName("alert"))
            if (rt::Element* ok = alert->findDescendant("ok_btn"))
                ok->addEventListener(rt::pointer::CLICK, owner, member);
}
/// The text typed into a field of the sign-in screen ("" when there is no such field).
std::string field_text(const std::string& path);
/// Puts `text` into a field of the sign-in screen (nothing when there is no such field).
void set_field_text(const std::string& path, const std::string& text);

/// Whether the lobby is already open: a second sign-in that succeeds later (the Facebook
/// button also runs the remembered sign-in) is then dropped, so the lobby's player stays.
bool lobby_open();
/// Whether a sign-in or registration may go to the server now: not once the lobby is open,
/// nor while another one waits for its answer. The server opens a session for every sign-in
/// it accepts, so a second one would take the session away from the lobby's player.
bool may_sign_in();

/// Which answer the figures come from; the answers name some fields differently.
enum class Answer { SignIn, Registration, Facebook };
void take_figures(const rt::Record& answer, Answer kind, const rt::Value& request_user_name = {});

}  // namespace sign_in_screen
