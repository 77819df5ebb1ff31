#include "sdk/simulated_social_sdk.hpp"

#include <ctime>

#include "runtime/log.hpp"
#include "runtime/text_field.hpp"
#include "social_token/social_token.hpp"

namespace sdk {

namespace {
constexpr std::int64_t kTokenSeconds = social_token::kMaxLifetimeSeconds;

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= s.size() && !s.empty()) {
        std::size_t comma = s.find(',', at);
        std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}
}  // namespace

SimulatedSocialSdk::SimulatedSocialSdk(rt::Runtime& rt) : rt_(rt) {
    // The network remembers a sign-in between runs, as a real one does.
    if (auto so = rt_.storage().local("social_network")) signedIn_ = so->data.get("signed_in") == rt::Value(true);
}

void SimulatedSocialSdk::initFacebook(const std::string& app_id, const std::string&) {
    appId_ = app_id;
}

void SimulatedSocialSdk::subscribe(std::weak_ptr<SocialListener> listener) {
    listeners_.push_back(std::move(listener));
}

template <class F>
void SimulatedSocialSdk::toListeners(F f) {
    auto snapshot = listeners_;
    for (auto& w : snapshot)
        if (auto l = w.lock()) f(*l);
    std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
}

void SimulatedSocialSdk::remember(bool on) {
    signedIn_ = on;
    if (auto so = rt_.storage().local("social_network")) {
        so->data.set("signed_in", on);
        so->flush();
    }
}

void SimulatedSocialSdk::ask(const std::string& title, const std::string& body, const std::string& ok_label,
                             Choice choice) {
    if (panel_) panel_->removeFromParent();
    panel_ = rt_.art().build(kPanel);
    if (!panel_) {
        rt::log::error("no art for the social network's dialog");
        choice(DialogOutcome::Failed);
        return;
    }
    panel_->name = kPanel;
    if (auto* t = dynamic_cast<rt::TextField*>(panel_->findDescendant("title_txt"))) t->text = title;
    if (auto* t = dynamic_cast<rt::TextField*>(panel_->findDescendant("body_txt"))) t->text = body;
    if (auto* ok = panel_->findDescendant("social_ok_mc"))
        if (auto* l = dynamic_cast<rt::TextField*>(ok->findDescendant("label"))) l->text = ok_label;
    for (const char* b : {"social_ok_mc", "social_cancel_mc", "social_fail_mc"})
        if (auto* e = panel_->findDescendant(b))
            e->addEventListener(rt::pointer::CLICK, this, &SimulatedSocialSdk::onPanelTap);
    choice_ = std::move(choice);
    // Over everything the app shows (on the root clip, where scripts find it).
    rt::Element& top = rt_.stage().numChildren() ? *rt_.stage().children().front() : rt_.stage();
    top.addChild(panel_);
}

void SimulatedSocialSdk::onPanelTap(rt::Event& e) {
    if (!e.currentTarget || !panel_) return;
    const std::string name = e.currentTarget->name;
    auto keep = panel_;
    panel_->removeFromParent();
    panel_.reset();
    Choice choice = std::move(choice_);
    choice_ = nullptr;
    if (!choice) return;
    if (name == "social_ok_mc")
        choice(DialogOutcome::Finished);
    else if (name == "social_fail_mc")
        choice(DialogOutcome::Failed);
    else
        choice(DialogOutcome::Cancelled);
}

void SimulatedSocialSdk::signIn(const std::string& permissions) {
    const auto& s = rt_.settings();
    ask("Continue with Facebook", "Sign in as " + s.get("fb_profile_name") + "?\nThe game asks for: " + permissions,
        "Continue", [this](DialogOutcome::Kind k) {
            if (k == DialogOutcome::Finished) {
                remember(true);
                toListeners([](SocialListener& l) { l.onSignedIn(); });
            } else if (k == DialogOutcome::Failed) {
                toListeners([](SocialListener& l) { l.onSignInFailed("the network could not sign you in"); });
            } else {
                toListeners([](SocialListener& l) { l.onSignInCancelled(); });
            }
        });
}

void SimulatedSocialSdk::requestProfile(std::function<void(const std::vector<Profile>&, const std::string&)> done) {
    rt_.delayedCall(0, [this, done] {
        if (!signedIn_) {
            done({}, "not signed in");
            return;
        }
        const auto& s = rt_.settings();
        done({Profile{s.get("fb_profile_id"), s.get("fb_profile_name"), s.get("fb_profile_gender"),
                      s.get("fb_profile_email")}},
             "");
    });
}

std::string SimulatedSocialSdk::accessToken() const {
    if (!signedIn_) return {};
    return social_token::sign(rt_.settings().get("social_key"), rt_.settings().get("fb_profile_id"),
                              static_cast<std::int64_t>(std::time(nullptr)) + kTokenSeconds);
}

void SimulatedSocialSdk::appRequest(const std::string& title, const std::string& message,
                                    std::function<void(const DialogOutcome&)> done) {
    ask(title, message + "\nTo: your friends", "Send", [this, done](DialogOutcome::Kind k) {
        DialogOutcome o;
        o.kind = k;
        if (k == DialogOutcome::Failed) o.error = "the request could not be sent";
        if (k == DialogOutcome::Finished) o.invited = split(rt_.settings().get("fb_friend_ids"));
        done(o);
    });
}

void SimulatedSocialSdk::share(const std::vector<std::string>& texts, std::function<void(const DialogOutcome&)> done) {
    std::string body;
    for (std::size_t i = 0; i < texts.size() && i < 3; ++i) body += (i ? "\n" : "") + texts[i];
    ask("Share on Facebook", body, "Post", [done](DialogOutcome::Kind k) {
        DialogOutcome o;
        o.kind = k;
        if (k == DialogOutcome::Failed) o.error = "the post could not be shared";
        if (k == DialogOutcome::Finished) o.answer = R"({"post_id":"simulated"})";
        done(o);
    });
}

void SimulatedSocialSdk::openPage(const std::string& id) {
    rt::log::info("social network: page " + id + " opened");
}

void SimulatedSocialSdk::postScore(int, std::function<void(bool, const std::string&)> done) {
    rt_.delayedCall(0, [this, done] { done(signedIn_, signedIn_ ? "" : "not signed in"); });
}

void SimulatedSocialSdk::graphRequest(const std::string& path,
                                      std::function<void(const std::string&, const std::string&)> done) {
    rt_.delayedCall(0, [this, path, done] {
        if (signedIn_)
            done(R"({"data":[],"path":")" + path + "\"}", "");
        else
            done("", "not signed in");
    });
}

}  // namespace sdk
