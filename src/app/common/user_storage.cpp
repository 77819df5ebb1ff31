#include "common/user_storage.hpp"

#include "common/Globe.hpp"
#include "common/app_runtime.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace {
const char* kName = "Orvanta";
const char* kSecret = "Orvanta.password";

rt::Storage* storage() {
    rt::Runtime* rt = app_runtime();
    return rt ? &rt->storage() : nullptr;
}
}  // namespace

void user_storage::addValues(const rt::Record& record) {
    rt::Storage* s = storage();
    if (!s) return;
    auto so = s->local(kName, "/");
    if (!so) return;
    const std::string type = rt::to_text(record.get("type"));
    so->data.set("value", true);
    if (type == "email") {
        so->data.set("userName", record.get("userName"));
        so->data.set("login_type", "email");
        // The clear password is kept only in protected storage, never in the plain record.
        if (!s->writeSecret(kSecret, rt::to_text(record.get("original_password"))))
            rt::log::error("could not store the password");
    } else if (type == "fb") {
        so->data.set("userName", record.get("userName"));
        so->data.set("login_type", "fb");
        so->data.set("email", record.get("email"));
        so->data.set("fb_id", record.get("fb_id"));
        so->data.set("avatar", record.get("avatar"));
    }
    so->flush();
}

rt::Record user_storage::fetchValues() {
    rt::Storage* s = storage();
    if (!s) return {};
    auto so = s->local(kName, "/");
    if (!so) return {};
    const rt::Record& d = so->data;
    const std::string type = rt::to_text(d.get("login_type"));
    if (type == "email") {
        return rt::Record{{"userName", d.get("userName")},
                          {"password", s->readSecret(kSecret).value_or("")},
                          {"login_type", "email"}};
    }
    if (type == "fb") {
        Globe& g = Globe::self();
        Globe::setText(g.FB_ImageURL, d.get("avatar"));
        g.FB_LOG = true;
        return rt::Record{{"userName", d.get("userName")},
                          {"avatar", d.get("avatar")},
                          {"fb_id", d.get("fb_id")},
                          {"email", d.get("email")},
                          {"login_type", "fb"}};
    }
    return {};
}

void user_storage::forgetPassword() {
    rt::Storage* s = storage();
    if (s && !s->eraseSecret(kSecret)) rt::log::error("could not forget the password");
}
