#include "common/Face_Book.hpp"

#include "common/Globe.hpp"
#include "common/app_runtime.hpp"
#include "common/status_line.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

sdk::SocialSdk& Face_Book::sdk() const {
    static sdk::NoSocialSdk none;
    rt::Runtime* rt = app_runtime();
    sdk::SocialSdk* s = rt ? rt->service<sdk::SocialSdk>() : nullptr;
    return s ? *s : none;
}

std::shared_ptr<Face_Book> Face_Book::create() {
    std::shared_ptr<Face_Book> fb(new Face_Book());
    if (rt::Runtime* rt = app_runtime()) fb->FACEBOOK_APP_ID = rt->settings().get("fb_app_id");
    sdk::SocialSdk& s = fb->sdk();
    if (s.isSupported()) {
        if (s.supportsFacebook()) s.initFacebook(fb->FACEBOOK_APP_ID, "");
        s.subscribe(fb);
    }
    return fb;
}

std::string Face_Book::pictureLink(const std::string& id) {
    rt::Runtime* rt = app_runtime();
    std::string host = rt ? rt->settings().get("fb_graph_host") : std::string();
    // The link is remembered with the account, so it names a host that stays the same from run
    // to run; the simulated network's host is routed to the web host of the current run.
    if (host.empty()) host = kSimulatedGraphHost;
    return "http://" + host + "/" + id + "/picture?type=large";
}

void Face_Book::send(const std::string& type) {
    rt::Event e(type);
    dispatchEvent(e);
}

void Face_Book::fb_login() {
    write_status("Fb Login Called");
    sdk::SocialSdk& s = sdk();
    if (!s.isSupported()) return;
    if (!s.isSignedIn()) {
        s.signIn("public_profile,email,user_friends");
        return;
    }
    write_status("FB Authenticated 2...");
    send(FB_LOGIN_SUCCESS);
}

void Face_Book::onSignedIn() {
    write_status("User Already Logged In...");
    send(FB_LOGIN_SUCCESS);
}

void Face_Book::profile() {
    std::weak_ptr<Face_Book> self = weak_from_this();
    sdk().requestProfile([self](const std::vector<sdk::Profile>& profiles, const std::string& error) {
        auto fb = self.lock();
        if (!fb) return;
        if (!error.empty() || profiles.empty()) {
            rt::log::info("social profile failed: " + (error.empty() ? std::string("no profile") : error));
            return;
        }
        const sdk::Profile& p = profiles.front();
        Globe& g = Globe::self();
        std::string picture = pictureLink(p.id);
        g.FB_PROFILE =
            rt::Record{{"name", p.name}, {"gender", p.gender}, {"image", picture}, {"id", p.id}, {"email", p.email}};
        g.FB_ImageURL = picture;
        write_status(p.name + ":" + p.gender + ":" + p.id);
        fb->send(FB_USER_DETAILS);
    });
}

void Face_Book::invite() {
    write_status("FB DONE");
    sdk().appRequest("Play my game", "Won't you play with me?", [](const sdk::DialogOutcome& o) {
        if (o.kind == sdk::DialogOutcome::Cancelled) {
            write_status("The Request Dialog was canceled.");
        } else if (o.kind == sdk::DialogOutcome::Failed) {
            write_status("The Request Dialog has failed:" + o.error);
        } else {
            std::string ids;
            for (std::size_t i = 0; i < o.invited.size(); ++i) ids += (i ? "," : "") + o.invited[i];
            write_status("These ids were invited:" + ids);
        }
    });
}

void Face_Book::fbshare(const rt::Record& post) {
    wallPost(post);
}

void Face_Book::wallPost(const rt::Record& post) {
    write_status(rt::to_text(post.get("image")));
    std::vector<std::string> texts;
    for (const char* k : {"intro", "caption", "description", "url", "image"}) texts.push_back(rt::to_text(post.get(k)));
    sdk().share(texts, [](const sdk::DialogOutcome& o) {
        rt::log::info(std::string("share dialog: ") + (o.kind == sdk::DialogOutcome::Finished ? "finished " + o.answer
                                                       : o.kind == sdk::DialogOutcome::Failed ? "failed " + o.error
                                                                                              : "cancelled"));
    });
}

void Face_Book::likeUs() {
    if (rt::Runtime* rt = app_runtime()) sdk().openPage(rt->settings().get("fb_page_id"));
}

void Face_Book::highScore() {
    sdk().postScore(3500, [](bool ok, const std::string& error) {
        rt::log::info(ok ? "Score posted!" : "score not posted: " + error);
    });
}

void Face_Book::ledearBoard() {
    sdk().graphRequest(FACEBOOK_APP_ID + "/scores", [](const std::string& json, const std::string& error) {
        rt::log::info(error.empty() ? "scores: " + json : "scores failed: " + error);
    });
}

std::string Face_Book::accessToken() const {
    return sdk().accessToken();
}
