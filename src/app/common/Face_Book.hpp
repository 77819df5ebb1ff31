#pragma once
// The social-network wrapper: signs the player in, fetches the profile into the session
// record, and opens the share and invitation dialogs.

#include <memory>
#include <string>

#include "runtime/event.hpp"
#include "runtime/value.hpp"
#include "sdk/social_sdk.hpp"

class Face_Book : public rt::EventDispatcher,
                  public sdk::SocialListener,
                  public std::enable_shared_from_this<Face_Book> {
public:
    static inline const std::string FB_LOGIN_SUCCESS = "fb_login_success";
    static inline const std::string FB_USER_DETAILS = "fb_user_details";

    /// Creates the wrapper and initialises the network (nothing happens without one).
    static std::shared_ptr<Face_Book> create();

    std::string FACEBOOK_APP_ID;

    /// Signs in; FB_LOGIN_SUCCESS follows, at once when already signed in.
    void fb_login();
    /// Fetches the profile into Globe.self.FB_PROFILE and FB_ImageURL, then FB_USER_DETAILS.
    void profile();
    void invite();
    void fbshare(const rt::Record& post);
    void wallPost(const rt::Record& post);
    void likeUs();
    void highScore();
    void ledearBoard();
    /// The network's proof of the signed-in user, sent with the social sign-in.
    std::string accessToken() const;

    /// "http://<graph host>/<id>/picture?type=large".
    static std::string pictureLink(const std::string& id);
    /// The picture host of the simulated social network (a name that never resolves outside).
    static inline const std::string kSimulatedGraphHost = "graph.social.test";

    void onSignedIn() override;
    void onSignedOut() override {}
    void onSignInCancelled() override {}
    void onSignInFailed(const std::string&) override {}

private:
    Face_Book() = default;
    sdk::SocialSdk& sdk() const;
    void send(const std::string& type);
};
