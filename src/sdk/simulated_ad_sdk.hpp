#pragma once
// An advertising network simulated on this platform. Connecting succeeds (with a key); a
// placement's content is ready one frame after it is requested; showing it puts a full-screen
// panel over the app that counts down, plays as a "video", earns the network's currency, and
// can be closed once the countdown is over. Tests script the currency events directly.

#include <vector>

#include "runtime/scheduler.hpp"
#include "sdk/ad_sdk.hpp"

namespace sdk {

class SimulatedAdSdk : public AdSdk, public std::enable_shared_from_this<SimulatedAdSdk> {
public:
    explicit SimulatedAdSdk(rt::Runtime& rt);
    ~SimulatedAdSdk() override;

    std::string networkName() const override { return "AdNetwork"; }
    void connect(const std::string& sdk_key, const rt::Record& options,
                 std::weak_ptr<AdConnectListener> listener) override;
    void setDebugEnabled(bool on) override { debug_ = on; }
    void subscribeViews(std::weak_ptr<AdViewListener> listener) override;
    void subscribeEvents(std::weak_ptr<AdEventListener> listener) override;
    std::shared_ptr<AdPlacement> createPlacement(const std::string& name,
                                                 std::weak_ptr<AdPlacementListener> listener) override;
    void spendCurrency(int amount) override;

    /// Name of the advert panel while it is up; scripts tap its close button kCloseButton.
    static inline const char* kPanel = "ad_panel";
    static inline const char* kCloseButton = "ad_close_mc";
    static inline const char* kCountdown = "ad_countdown_txt";

    /// Test hooks: the currency events the network would send.
    void emitBalance(int balance);
    void emitEarned(int amount);
    int balance() const { return balance_; }
    bool debugEnabled() const { return debug_; }
    /// The next content request fails with `error`.
    void failNextRequest(std::string error) { failNext_ = std::move(error); }

    // Used by the simulated placements.
    void request(const std::shared_ptr<AdPlacement>& p, std::weak_ptr<AdPlacementListener> l, bool& ready);
    void show(const std::shared_ptr<AdPlacement>& p, std::weak_ptr<AdPlacementListener> l);

private:
    template <class L, class F>
    static void each(std::vector<std::weak_ptr<L>>& list, F f);
    void onTick(rt::Event&);
    void onClose(rt::Event&);
    void views(const char* type);
    void videos(const char* type, const std::string& error = {});

    rt::Runtime& rt_;
    bool debug_ = false;
    int balance_ = 0;
    std::string failNext_;
    std::vector<std::weak_ptr<AdViewListener>> viewListeners_;
    std::vector<std::weak_ptr<AdEventListener>> eventListeners_;
    // The advert on screen.
    std::shared_ptr<rt::Element> panel_;
    std::unique_ptr<rt::Timer> countdown_;
    std::shared_ptr<AdPlacement> showing_;
    std::weak_ptr<AdPlacementListener> showingListener_;
};

}  // namespace sdk
