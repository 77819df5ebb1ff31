#pragma once
// The social network as the app sees it. Two implementations: none on this device, and a
// simulated network that asks the player in in-app panels.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value.hpp"

namespace sdk {

/// Sign-in events of the network.
class SocialListener {
public:
    virtual ~SocialListener() = default;
    virtual void onSignedIn() = 0;
    virtual void onSignedOut() = 0;
    virtual void onSignInCancelled() = 0;
    virtual void onSignInFailed(const std::string& error) = 0;
};

/// How a dialog ended.
struct DialogOutcome {
    enum Kind { Cancelled, Failed, Finished } kind = Cancelled;
    std::string error;                 ///< Failed
    std::vector<std::string> invited;  ///< Finished app request
    std::string answer;                ///< Finished share: the answer as JSON text
};

struct Profile {
    std::string id, name, gender, email;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool isSupported() const = 0;
    virtual bool supportsFacebook() const = 0;
    virtual void initFacebook(const std::string& app_id, const std::string& second) = 0;
    /// Events go to `listener` as long as it lives.
    virtual void subscribe(std::weak_ptr<SocialListener> listener) = 0;
    virtual bool isSignedIn() const = 0;
    virtual void signIn(const std::string& permissions) = 0;
    /// The signed-in user's profiles, or an error text.
    virtual void requestProfile(std::function<void(const std::vector<Profile>&, const std::string& error)> done) = 0;
    /// A token the game server can check: it proves the signed-in user's id.
    virtual std::string accessToken() const = 0;
    virtual void appRequest(const std::string& title, const std::string& message,
                            std::function<void(const DialogOutcome&)> done) = 0;
    virtual void share(const std::vector<std::string>& texts, std::function<void(const DialogOutcome&)> done) = 0;
    virtual void openPage(const std::string& id) = 0;
    virtual void postScore(int score, std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual void graphRequest(const std::string& path,
                              std::function<void(const std::string& json, const std::string& error)> done) = 0;
};

/// A device without the social SDK: nothing is supported and nothing happens.
class NoSocialSdk : public SocialSdk {
public:
    bool isSupported() const override { return false; }
    bool supportsFacebook() const override { return false; }
    void initFacebook(const std::string&, const std::string&) override {}
    void subscribe(std::weak_ptr<SocialListener>) override {}
    bool isSignedIn() const override { return false; }
    void signIn(const std::string&) override {}
    void requestProfile(std::function<void(const std::vector<Profile>&, const std::string&)>) override {}
    std::string accessToken() const override { return {}; }
    void appRequest(const std::string&, const std::string&, std::function<void(const DialogOutcome&)>) override {}
    void share(const std::vector<std::string>&, std::function<void(const DialogOutcome&)>) override {}
    void openPage(const std::string&) override {}
    void postScore(int, std::function<void(bool, const std::string&)>) override {}
    void graphRequest(const std::string&, std::function<void(const std::string&, const std::string&)>) override {}
};

}  // namespace sdk
