#include "sign_out.hpp"

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "common/user_storage.hpp"
#include "runtime/log.hpp"

void sign_out::run() {
    Globe& g = Globe::self();
    user_storage::forgetPassword();
    // Nothing waits for the answer: the player has left either way, and a session the server
    // could not end now expires in its time.
    call_once(
        kLogoutPath, rt::Record{{"userName", rt::Value(g.userName.value_or(""))}}, [](const rt::Record&) {},
        [] { rt::log::info("sign-out: the server did not answer; the session ends when it expires"); });
}
