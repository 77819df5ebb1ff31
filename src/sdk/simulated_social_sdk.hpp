#pragma once
// A social network simulated on this platform: every dialog is an in-app panel with the
// outcomes a real one has (confirm, cancel, fail); the profile comes from settings, and the
// access token is signed with the key the web host checks.

#include "runtime/runtime.hpp"
#include "sdk/social_sdk.hpp"

namespace sdk {

class SimulatedSocialSdk : public SocialSdk, public std::enable_shared_from_this<SimulatedSocialSdk> {
public:
    explicit SimulatedSocialSdk(rt::Runtime& rt);

    bool isSupported() const override { return true; }
    bool supportsFacebook() const override { return true; }
    void initFacebook(const std::string& app_id, const std::string& second) override;
    void subscribe(std::weak_ptr<SocialListener> listener) override;
    bool isSignedIn() const override { return signedIn_; }
    void signIn(const std::string& permissions) override;
    void requestProfile(std::function<void(const std::vector<Profile>&, const std::string&)> done) override;
    std::string accessToken() const override;
    void appRequest(const std::string& title, const std::string& message,
                    std::function<void(const DialogOutcome&)> done) override;
    void share(const std::vector<std::string>& texts, std::function<void(const DialogOutcome&)> done) override;
    void openPage(const std::string& id) override;
    void postScore(int score, std::function<void(bool, const std::string&)> done) override;
    void graphRequest(const std::string& path,
                      std::function<void(const std::string&, const std::string&)> done) override;

    /// The name of the panel on screen ("" when none): tests and scripts tap its buttons
    /// social_ok_mc, social_cancel_mc and social_fail_mc.
    static inline const char* kPanel = "social_dialog";

private:
    using Choice = std::function<void(DialogOutcome::Kind)>;
    void ask(const std::string& title, const std::string& body, const std::string& ok_label, Choice choice);
    void onPanelTap(rt::Event& e);
    void remember(bool signed_in);
    template <class F>
    void toListeners(F f);

    rt::Runtime& rt_;
    bool signedIn_ = false;
    std::string appId_;
    std::vector<std::weak_ptr<SocialListener>> listeners_;
    std::shared_ptr<rt::Element> panel_;
    Choice choice_;
};

}  // namespace sdk
