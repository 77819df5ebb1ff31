#include "common/FaceBook_share.hpp"

#include "common/Face_Book.hpp"
#include "common/Globe.hpp"
#include "common/status_line.hpp"

rt::Record share_post(const std::string& description, const std::string& url, const std::string& image) {
    return rt::Record{{"intro", "LUMVEX STUDIOS"},
                      {"caption", "ORVANTA"},
                      {"description", description},
                      {"url", url},
                      {"image", image}};
}

void FaceBook_share::init(const rt::Record& post) {
    Globe& g = Globe::self();
    if (g.FB_Login) {
        g.FB_Login->fbshare(post);
        return;
    }
    kept_ = post;
    g.FB_Login = Face_Book::create();
    g.FB_Login->addWeakEventListener(Face_Book::FB_LOGIN_SUCCESS, shared_from_this(),
                                     &FaceBook_share::fb_loginSuccess1);
    g.FB_Login->fb_login();
}

void FaceBook_share::fb_loginSuccess1(rt::Event&) {
    Globe& g = Globe::self();
    g.FB_Login->removeEventListener(Face_Book::FB_LOGIN_SUCCESS, this, &FaceBook_share::fb_loginSuccess1);
    write_status("FB INVITE2");
    g.FB_Login->fbshare(kept_);
}

void FaceBook_share::FB_Invite() {
    Globe& g = Globe::self();
    if (g.FB_Login) {
        write_status("FB INVITE1");
        g.FB_Login->invite();
        return;
    }
    write_status("FB LOGIN Initiated");
    g.FB_Login = Face_Book::create();
    g.FB_Login->addWeakEventListener(Face_Book::FB_LOGIN_SUCCESS, shared_from_this(), &FaceBook_share::fb_loginSuccess);
    g.FB_Login->fb_login();
    write_status("FB LOGIN DONE");
}

void FaceBook_share::fb_loginSuccess(rt::Event&) {
    Globe& g = Globe::self();
    g.FB_Login->removeEventListener(Face_Book::FB_LOGIN_SUCCESS, this, &FaceBook_share::fb_loginSuccess);
    write_status("FB INVITE2");
    g.FB_Login->invite();
}
