#include "web_reporter.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "rooms/protocol.hpp"
#include "rooms_metrics.hpp"
#include "runtime/log.hpp"
#include "runtime/sha256.hpp"

namespace roomserver {

namespace {
// Names are checked at the door; should one slip through, a replacement character is better
// than an exception on the world's thread.
std::string dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string hand_report_json(const HandReport& h) {
    nlohmann::json hand{{"player", h.player},     {"hand", h.handId},         {"room", h.room},
                        {"bet", h.baseStake},     {"staked", h.staked},       {"returned", h.returned},
                        {"insurance", h.insurance}, {"outcome", h.outcome}};
    if (!h.shoeHash.empty()) hand["shoeHash"] = h.shoeHash;
    if (!h.log.empty()) hand["log"] = h.log;
    if (!h.revealedSeed.empty()) hand["revealedShoe"] = {{"hash", h.revealedHash}, {"seed", h.revealedSeed}};
    if (!h.withdrawn.empty()) hand["withdrawn"] = h.withdrawn;
    return dump(nlohmann::json{{"hands", nlohmann::json::array({hand})}});
}

std::string stake_json(const StakeAsk& a) {
    return dump({{"player", a.player}, {"hand", a.handId}, {"room", a.room}, {"step", a.step}, {"amount", a.amount}});
}

std::string sign_report(const std::string& key, const std::string& body) {
    return rt::hmac_sha256_hex(key, body);
}

namespace {
std::string answer_text(const PostOutcome& o) {
    return o.status ? "HTTP " + std::to_string(o.status) + " " + o.error.substr(0, 200) : o.error;
}

// These answers judge the report itself (its form, its sums, its size): the same bytes would
// be refused again, so it is set aside at once. 401 and 403 judge our key, not the hand.
bool refuses_the_report(int status) {
    return status == 400 || status == 413 || status == 422;
}
bool refuses_the_key(int status) {
    return status == 401 || status == 403;
}
std::int64_t coins_in(const std::string& body, bool hands) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return -1;
    const nlohmann::json* at = &j;
    if (hands) {
        if (!j.contains("hands") || !j["hands"].is_array() || j["hands"].empty()) return -1;
        at = &j["hands"][0];
    }
    auto it = at->find("coins");
    return it != at->end() && it->is_number_integer() ? it->get<std::int64_t>() : -1;
}
PostTarget target(const std::string& webHost, const char* path) {
    std::string host = webHost;
    const std::string scheme = "http://";
    if (host.rfind(scheme, 0) == 0) host = host.substr(scheme.size());
    while (!host.empty() && host.back() == '/') host.pop_back();
    auto colon = host.rfind(':');
    PostTarget t;
    t.host = colon == std::string::npos ? host : host.substr(0, colon);
    t.port = colon == std::string::npos ? "80" : host.substr(colon + 1);
    t.path = path;
    return t;
}
}  // namespace

WebReporter::WebReporter(boost::asio::io_context& io, std::string webHost, std::string key, HandStore& store,
                         ReportRetryConfig retry)
    : io_(io),
      reports_(target(webHost, rooms::proto::kHandReportPath)),
      stakes_(target(webHost, rooms::proto::kStakePath)),
      key_(std::move(key)),
      store_(store),
      retry_(retry) {}

WebReporter::~WebReporter() {
    alive_.reset();
}

void WebReporter::resume() {
    auto kept = store_.unsentReports();
    auto open = store_.openHands();
    if (!kept.empty() || !open.empty())
        rt::log::info("rooms: " + std::to_string(kept.size()) + " hand reports kept from the last run are sent; " +
                      std::to_string(open.size()) + " hands it left unsettled are voided (their stakes returned)");
    for (auto& r : kept) enqueue(r.handId, r.body, nullptr);
    for (auto& h : open) {
        h.outcome = "void";
        report(h, nullptr);
    }
}

void WebReporter::report(HandReport hand, std::function<void(Settlement)> done) {
    metrics::hand_settled();
    rt::log::info(rt::log::event("hand_settled", {{"hand", hand.handId}, {"player", hand.player}, {"room", hand.room},
                                                  {"bet", std::to_string(hand.baseStake)},
                                                  {"staked", std::to_string(hand.staked)},
                                                  {"returned", std::to_string(hand.returned)},
                                                  {"outcome", hand.outcome}}));
    std::string body = hand_report_json(hand);
    if (reports_.host.empty()) {
        store_.forgetHand(hand.handId);
        if (done) boost::asio::post(io_, [done] { done({}); });
        return;
    }
    // On disk before anything is shown of it: a stop from here on resends it.
    store_.saveReport(hand.handId, body);
    enqueue(hand.handId, std::move(body), std::move(done));
}

void WebReporter::enqueue(const std::string& handId, std::string body, std::function<void(Settlement)> done) {
    if (stopped_ || pending_.count(handId)) {
        if (done) boost::asio::post(io_, [done] { done({}); });
        return;
    }
    Pending& p = pending_[handId];
    p.handId = handId;
    p.signature = sign_report(key_, body);
    p.body = std::move(body);
    p.delayMs = retry_.firstDelayMs;
    p.done = std::move(done);
    counts_.unsent = pending_.size();
    ready_.push_back(handId);
    pump();
}

void WebReporter::pump() {
    while (!stopped_ && inFlight_ < retry_.maxInFlight && !ready_.empty()) {
        std::string id = ready_.front();
        ready_.pop_front();
        auto it = pending_.find(id);
        if (it != pending_.end()) send(it->second);
    }
}

void WebReporter::send(Pending& p) {
    ++inFlight_;
    ++counts_.attempts;
    post_report(io_, reports_, p.body, p.signature,
                std::chrono::milliseconds(static_cast<std::int64_t>(retry_.timeoutMs)),
                [this, id = p.handId, alive = std::weak_ptr<bool>(alive_)](PostOutcome outcome) {
                    if (alive.expired()) return;
                    --inFlight_;
                    answered(id, outcome);
                    pump();
                });
}

void WebReporter::finishFirst(Pending& p, Settlement s) {
    p.first = false;
    if (auto done = std::exchange(p.done, nullptr)) boost::asio::post(io_, [done, s] { done(s); });
}

void WebReporter::answered(const std::string& handId, const PostOutcome& outcome) {
    auto it = pending_.find(handId);
    if (stopped_ || it == pending_.end()) return;
    Pending& p = it->second;
    if (outcome.status / 100 == 2) {
        store_.delivered(handId);
        ++counts_.delivered;
        finishFirst(p, {true, coins_in(outcome.error, true)});
        pending_.erase(it);
    } else if (refuses_the_report(outcome.status) ||
               (outcome.status >= 500 && ++p.serverErrors >= retry_.maxServerErrors)) {
        rt::log::error("rooms: the web host cannot book hand report " + handId + " (" + answer_text(outcome) +
                       "); set aside as a dead letter: " + p.body);
        store_.deadLetter(handId, p.body, answer_text(outcome));
        ++counts_.deadLettered;
        finishFirst(p, {});
        pending_.erase(it);
    } else {
        if (refuses_the_key(outcome.status)) keyRefused(outcome, "hand reports are kept and sent again");
        finishFirst(p, {});
        return retryLater(p, answer_text(outcome));
    }
    counts_.unsent = pending_.size();
}

void WebReporter::keyRefused(const PostOutcome& o, const std::string& consequence) {
    // Not a bad hand but a bad key: said loudly, every time, until someone mends it.
    ++counts_.keyRefused;
    rt::log::error("rooms: THE WEB HOST REFUSES THIS ROOM SERVER'S KEY (" + answer_text(o) + "): " + consequence +
                   "; check --report-key-file against the web host's --rooms-key-file");
}

void WebReporter::retryLater(Pending& p, const std::string& why) {
    rt::log::info("rooms: hand report " + p.handId + " not booked (" + why + "); sending again in " +
                  std::to_string(static_cast<std::int64_t>(p.delayMs)) + " ms");
    p.backoff = std::make_unique<boost::asio::steady_timer>(io_);
    p.backoff->expires_after(std::chrono::milliseconds(static_cast<std::int64_t>(p.delayMs)));
    p.backoff->async_wait([this, id = p.handId, alive = std::weak_ptr<bool>(alive_)](boost::system::error_code ec) {
        if (ec || alive.expired() || stopped_) return;
        ready_.push_back(id);
        pump();
    });
    p.delayMs = std::min(p.delayMs * 2, retry_.maxDelayMs);
}

void WebReporter::take(const StakeAsk& ask, std::function<void(StakeAnswer)> then) {
    auto reply = [this, then](StakeAnswer a) { boost::asio::post(io_, [then, a] { then(a); }); };
    if (stakes_.host.empty()) {
        ++counts_.stakesTaken;
        return reply({StakeAnswer::Taken, -1});
    }
    if (stopped_) return reply({StakeAnswer::Unavailable, -1});
    if (ask.step == "bet") {
        HandReport open;
        open.player = ask.player;
        open.handId = ask.handId;
        open.room = ask.room;
        open.baseStake = ask.amount;
        store_.openHand(open);
    }
    std::string body = stake_json(ask);
    post_report(io_, stakes_, body, sign_report(key_, body),
                std::chrono::milliseconds(static_cast<std::int64_t>(retry_.timeoutMs)),
                [this, ask, then, alive = std::weak_ptr<bool>(alive_)](PostOutcome o) {
                    if (alive.expired()) return;
                    StakeAnswer a;
                    if (o.status == 200) {
                        auto j = nlohmann::json::parse(o.error, nullptr, false);
                        bool taken = !j.is_discarded() && j.is_object() && j.value("taken", false);
                        a.result = taken ? StakeAnswer::Taken : StakeAnswer::NotEnoughCoins;
                        a.coins = coins_in(o.error, false);
                        ++(taken ? counts_.stakesTaken : counts_.stakesRefused);
                    } else {
                        if (refuses_the_key(o.status)) {
                            keyRefused(o, "no stake can be taken, so no hand is dealt");
                        } else {
                            rt::log::info("rooms: stake of hand " + ask.handId + " not taken: " + answer_text(o));
                        }
                        a.result = o.status == 422 ? StakeAnswer::NotEnoughCoins : StakeAnswer::Unavailable;
                        ++(a.result == StakeAnswer::Unavailable ? counts_.stakesFailed : counts_.stakesRefused);
                    }
                    then(a);
                });
}

void WebReporter::stop() {
    if (stopped_) return;
    stopped_ = true;
    for (auto& [id, p] : pending_)
        if (p.backoff) p.backoff->cancel();
    if (pending_.empty())
        rt::log::info("rooms: stopping; no hand report left unsent");
    else
        rt::log::error("rooms: stopping with " + std::to_string(pending_.size()) +
                       " hand reports unsent; they are kept and sent at the next start");
}

}  // namespace roomserver
