#include "web_reporter.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "rooms/protocol.hpp"
#include "rooms_metrics.hpp"
#include "runtime/log.hpp"
#include "runtime/sha256.hpp"

namespace roomserver {

std::string hand_report_json(const std::vector<HandReport>& hands) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& h : hands)
        list.push_back({{"player", h.player}, {"hand", h.handId}, {"room", h.room}, {"bet", h.baseStake},
                        {"staked", h.staked}, {"returned", h.returned}, {"insurance", h.insurance},
                        {"outcome", h.outcome}});
    return nlohmann::json{{"hands", list}}.dump();
}

std::string sign_report(const std::string& key, const std::string& body) {
    return rt::hmac_sha256_hex(key, body);
}

namespace {
std::string describe(const HandReport& h) {
    return "hand " + h.handId + " of " + h.player + " in " + h.room + ": bet " + std::to_string(h.baseStake) +
           ", staked " + std::to_string(h.staked) + ", returned " + std::to_string(h.returned) + " (insurance " +
           std::to_string(h.insurance) + "), " + h.outcome;
}

std::string answer_text(const PostOutcome& o) {
    return "HTTP " + std::to_string(o.status) + (o.error.empty() ? "" : " " + o.error.substr(0, 200));
}

// These answers judge the report itself (its signature, its form, its size): the same bytes
// would be refused again, and since reports go in order, keeping one would hold back every
// hand after it for good. Anything else (5xx, 404 from a host still starting, 408, 429, no
// answer at all) may pass later, and resending is safe: the web host records a hand id once.
bool refuses_the_report(int status) {
    return status == 400 || status == 401 || status == 403 || status == 413 || status == 422;
}
}  // namespace

WebReporter::WebReporter(boost::asio::io_context& io, std::string webHost, std::string key, ReportRetryConfig retry)
    : io_(io), key_(std::move(key)), retry_(retry), delayMs_(retry.firstDelayMs), backoff_(io) {
    const std::string scheme = "http://";
    if (webHost.rfind(scheme, 0) == 0) webHost = webHost.substr(scheme.size());
    while (!webHost.empty() && webHost.back() == '/') webHost.pop_back();
    auto colon = webHost.rfind(':');
    to_.host = colon == std::string::npos ? webHost : webHost.substr(0, colon);
    to_.port = colon == std::string::npos ? "80" : webHost.substr(colon + 1);
    to_.path = rooms::proto::kHandReportPath;
}

WebReporter::~WebReporter() {
    alive_.reset();
}

void WebReporter::report(std::vector<HandReport> hands, std::function<void()> done) {
    for (const auto& h : hands) {
        metrics::hand_settled();
        rt::log::info(rt::log::event("hand_settled", {{"hand", h.handId}, {"player", h.player}, {"room", h.room},
                                                      {"bet", std::to_string(h.baseStake)},
                                                      {"staked", std::to_string(h.staked)},
                                                      {"returned", std::to_string(h.returned)},
                                                      {"outcome", h.outcome}}));
    }
    if (hands.empty() || to_.host.empty() || stopped_) {
        if (stopped_)
            for (const auto& h : hands)
                rt::log::error("rooms: hand report not sent, the server is stopping: " + describe(h));
        boost::asio::post(io_, std::move(done));
        return;
    }
    Pending p;
    p.body = hand_report_json(hands);
    p.signature = sign_report(key_, p.body);
    p.hands = std::move(hands);
    if (failing_)
        boost::asio::post(io_, std::move(done));
    else
        p.done = std::move(done);
    hands_ += p.hands.size();
    queue_.push_back(std::move(p));
    dropOldestBeyondBound();
    counts_.unsent = queue_.size();
    if (!posting_ && !waiting_) sendFirst();
}

void WebReporter::dropOldestBeyondBound() {
    // The report on its way stays; the newest always stays.
    std::size_t at = posting_ ? 1 : 0;
    while (hands_ > retry_.maxHands && queue_.size() > at + 1) {
        Pending& old = queue_[at];
        for (const auto& h : old.hands)
            rt::log::error("rooms: hand report dropped, more than " + std::to_string(retry_.maxHands) +
                           " hands wait for the web host: " + describe(h));
        hands_ -= old.hands.size();
        if (old.done) boost::asio::post(io_, std::exchange(old.done, nullptr));
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(at));
        ++counts_.overflowed;
    }
}

void WebReporter::sendFirst() {
    if (queue_.empty() || stopped_) return;
    posting_ = true;
    ++counts_.attempts;
    const Pending& p = queue_.front();
    post_report(io_, to_, p.body, p.signature,
                std::chrono::milliseconds(static_cast<std::int64_t>(retry_.timeoutMs)),
                [this, alive = std::weak_ptr<bool>(alive_)](PostOutcome outcome) {
                    if (alive.expired()) return;
                    answered(outcome);
                });
}

void WebReporter::answered(const PostOutcome& outcome) {
    posting_ = false;
    if (stopped_ || queue_.empty()) return;
    if (outcome.status / 100 != 2 && !refuses_the_report(outcome.status)) {
        return retryLater(outcome.status ? answer_text(outcome) : outcome.error);
    }
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    hands_ -= p.hands.size();
    counts_.unsent = queue_.size();
    if (outcome.status / 100 == 2) {
        ++counts_.delivered;
        if (failing_)
            rt::log::info("rooms: the web host takes hand reports again; " + std::to_string(queue_.size()) +
                          " still waiting");
    } else {
        ++counts_.refused;
        for (const auto& h : p.hands)
            rt::log::error("rooms: the web host refused a hand report (" + answer_text(outcome) +
                           "), dropped, not sent again: " + describe(h));
    }
    // An answer of any kind means the web host is up.
    failing_ = false;
    delayMs_ = retry_.firstDelayMs;
    if (p.done) boost::asio::post(io_, std::exchange(p.done, nullptr));
    sendFirst();
}

void WebReporter::retryLater(const std::string& why) {
    rt::log::error("rooms: hand report for hand " + queue_.front().hands.front().handId + " not delivered (" + why +
                   "); sending again in " + std::to_string(static_cast<std::int64_t>(delayMs_)) + " ms, " +
                   std::to_string(queue_.size()) + " reports waiting");
    failing_ = true;
    releaseWaitingTables();
    waiting_ = true;
    backoff_.expires_after(std::chrono::milliseconds(static_cast<std::int64_t>(delayMs_)));
    backoff_.async_wait([this, alive = std::weak_ptr<bool>(alive_)](boost::system::error_code ec) {
        if (ec || alive.expired()) return;
        waiting_ = false;
        sendFirst();
    });
    delayMs_ = std::min(delayMs_ * 2, retry_.maxDelayMs);
}

void WebReporter::releaseWaitingTables() {
    // Their results go out now; their money follows once the web host takes the reports.
    for (auto& p : queue_)
        if (p.done) boost::asio::post(io_, std::exchange(p.done, nullptr));
}

void WebReporter::stop() {
    if (stopped_) return;
    stopped_ = true;
    backoff_.cancel();
    if (queue_.empty()) {
        rt::log::info("rooms: stopping; no hand report left unsent");
        return;
    }
    rt::log::error("rooms: stopping with " + std::to_string(queue_.size()) + " hand reports (" +
                   std::to_string(hands_) + " hands) unsent:");
    for (const auto& p : queue_)
        for (const auto& h : p.hands) rt::log::error("rooms: unsent " + describe(h));
}

}  // namespace roomserver
