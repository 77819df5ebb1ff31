#include "sdk/simulated_ad_sdk.hpp"

#include <algorithm>

#include "runtime/log.hpp"
#include "runtime/text_field.hpp"

namespace sdk {

namespace {
/// The one placement kind the simulated network serves: a countdown "video".
class SimulatedPlacement : public AdPlacement, public std::enable_shared_from_this<SimulatedPlacement> {
public:
    SimulatedPlacement(std::weak_ptr<SimulatedAdSdk> sdk, std::string name, std::weak_ptr<AdPlacementListener> l)
        : sdk_(std::move(sdk)), name_(std::move(name)), listener_(std::move(l)) {}
    std::string name() const override { return name_; }
    void requestContent() override {
        if (auto s = sdk_.lock()) s->request(shared_from_this(), listener_, ready_);
    }
    bool isContentReady() const override { return ready_; }
    void showContent() override {
        if (!ready_) return;
        ready_ = false;  // one showing per request
        if (auto s = sdk_.lock()) s->show(shared_from_this(), listener_);
    }

private:
    std::weak_ptr<SimulatedAdSdk> sdk_;
    std::string name_;
    std::weak_ptr<AdPlacementListener> listener_;
    bool ready_ = false;
};

const char* kViewType = "FULLSCREEN";
const char* kCurrency = "GEMS";
}  // namespace

SimulatedAdSdk::SimulatedAdSdk(rt::Runtime& rt) : rt_(rt) {}

SimulatedAdSdk::~SimulatedAdSdk() {
    if (panel_) panel_->removeFromParent();
}

template <class L, class F>
void SimulatedAdSdk::each(std::vector<std::weak_ptr<L>>& list, F f) {
    auto snapshot = list;
    for (auto& w : snapshot)
        if (auto l = w.lock()) f(*l);
    std::erase_if(list, [](const auto& w) { return w.expired(); });
}

void SimulatedAdSdk::connect(const std::string& sdk_key, const rt::Record&,
                             std::weak_ptr<AdConnectListener> listener) {
    bool ok = !sdk_key.empty();
    rt_.delayedCall(0, [listener, ok] {
        if (auto l = listener.lock()) ok ? l->onConnectSuccess() : l->onConnectFailure();
    });
}

void SimulatedAdSdk::subscribeViews(std::weak_ptr<AdViewListener> listener) {
    viewListeners_.push_back(std::move(listener));
}

void SimulatedAdSdk::subscribeEvents(std::weak_ptr<AdEventListener> listener) {
    eventListeners_.push_back(std::move(listener));
}

std::shared_ptr<AdPlacement> SimulatedAdSdk::createPlacement(const std::string& name,
                                                             std::weak_ptr<AdPlacementListener> listener) {
    return std::make_shared<SimulatedPlacement>(weak_from_this(), name, std::move(listener));
}

void SimulatedAdSdk::request(const std::shared_ptr<AdPlacement>& p, std::weak_ptr<AdPlacementListener> l,
                             bool& ready) {
    std::string fail = std::exchange(failNext_, {});
    std::weak_ptr<AdPlacement> wp = p;
    bool* flag = &ready;
    rt_.delayedCall(0, [wp, l, fail, flag] {
        auto placement = wp.lock();
        auto listener = l.lock();
        if (!placement) return;  // the flag lives in the placement
        if (!fail.empty()) {
            if (listener) listener->onRequestFailure(*placement, fail);
            return;
        }
        *flag = true;
        if (listener) listener->onRequestSuccess(*placement, true);
        if (auto again = l.lock()) again->onContentReady(*placement);
    });
}

void SimulatedAdSdk::views(const char* type) {
    each(viewListeners_, [type](AdViewListener& v) { v.onViewEvent(type, kViewType); });
}

void SimulatedAdSdk::videos(const char* type, const std::string& error) {
    each(eventListeners_, [type, &error](AdEventListener& v) { v.onVideoEvent(type, error); });
}

void SimulatedAdSdk::show(const std::shared_ptr<AdPlacement>& p, std::weak_ptr<AdPlacementListener> l) {
    if (panel_) return;  // one advert at a time
    panel_ = rt_.art().build(kPanel);
    if (!panel_ || rt_.stage().numChildren() == 0) {
        panel_.reset();
        rt::log::error("no art for the advert panel");
        videos(ad_event::VIDEO_ERROR, "the advert could not be shown");
        return;
    }
    panel_->name = kPanel;
    showing_ = p;
    showingListener_ = std::move(l);
    if (auto* close = panel_->findDescendant(kCloseButton)) {
        close->visible = false;  // the player watches the countdown first
        close->addEventListener(rt::pointer::CLICK, this, &SimulatedAdSdk::onClose);
    }
    int seconds = std::max(1, rt_.settings().getInt("ad_seconds"));
    if (auto* t = dynamic_cast<rt::TextField*>(panel_->findDescendant(kCountdown)))
        t->text = std::to_string(seconds);
    // Over everything the app shows, on the root clip where scripts find it.
    rt_.stage().children().front()->addChild(panel_);
    // Above the blocking overlay too: its Close stays tappable while a download runs.
    panel_->setStackLayer(1);
    countdown_ = std::make_unique<rt::Timer>(rt_.scheduler(), 1000, seconds);
    countdown_->addEventListener(rt::TIMER, this, &SimulatedAdSdk::onTick);
    countdown_->start();
    views(ad_event::VIEW_OPENING);
    if (auto listener = showingListener_.lock()) listener->onContentShow(*p);
    videos(ad_event::VIDEO_START);
}

void SimulatedAdSdk::onTick(rt::Event&) {
    if (!panel_ || !countdown_) return;
    int left = countdown_->repeatCount - countdown_->currentCount();
    if (auto* t = dynamic_cast<rt::TextField*>(panel_->findDescendant(kCountdown))) t->text = std::to_string(left);
    if (left > 0) return;
    countdown_->stop();
    if (auto* close = panel_->findDescendant(kCloseButton)) close->visible = true;
    videos(ad_event::VIDEO_COMPLETE);
    emitEarned(std::max(0, rt_.settings().getInt("ad_reward")));
}

void SimulatedAdSdk::onClose(rt::Event&) {
    if (!panel_) return;
    panel_->removeFromParent();
    panel_.reset();
    if (countdown_) countdown_->stop();
    auto p = std::move(showing_);
    views(ad_event::VIEW_CLOSING);
    if (auto listener = showingListener_.lock(); listener && p) listener->onContentDismiss(*p);
}

void SimulatedAdSdk::emitEarned(int amount) {
    balance_ += amount;
    each(eventListeners_, [amount](AdEventListener& v) { v.onEarnedCurrency(ad_event::EARNED_CURRENCY, amount); });
    emitBalance(balance_);
}

void SimulatedAdSdk::emitBalance(int balance) {
    balance_ = balance;
    each(eventListeners_, [balance](AdEventListener& v) {
        v.onCurrencyEvent(ad_event::GET_CURRENCY_BALANCE_SUCCESS, kCurrency, balance);
    });
}

void SimulatedAdSdk::spendCurrency(int amount) {
    balance_ = std::max(0, balance_ - amount);
    int left = balance_;
    auto self = weak_from_this();
    rt_.delayedCall(0, [self, left] {
        if (auto s = self.lock())
            each(s->eventListeners_, [left](AdEventListener& v) {
                v.onCurrencyEvent(ad_event::SPEND_CURRENCY_SUCCESS, kCurrency, left);
            });
    });
}

}  // namespace sdk
