#pragma once
// The room server's side of the money: it asks the web host to take each stake before the
// table plays it (POST /rooms/stakes) and reports each settled hand (POST /rooms/hands), both
// as JSON signed with HMAC-SHA256 under the key the two servers share (header
// X-Orvanta-Signature). Every report is kept in the hand store until the web host books it,
// and is retried on its own: one the web host cannot book goes to the dead letters, and none
// waits behind another.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <atomic>
#include <boost/asio.hpp>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "hand_store.hpp"
#include "report_post.hpp"
#include "world.hpp"

namespace roomserver {

/// The JSON body of a report of one hand.
std::string hand_report_json(const HandReport& hand);
/// The JSON body of a stake request.
std::string stake_json(const StakeAsk& ask);
/// Lower-case hex HMAC-SHA256 of `body` under `key`.
std::string sign_report(const std::string& key, const std::string& body);

struct ReportRetryConfig {
    double firstDelayMs = 500;  ///< the wait before the first resend; it doubles with each failure
    double maxDelayMs = 60000;  ///< ... up to this
    double timeoutMs = 5000;    ///< one attempt that takes longer has failed
    /// A report the web host answers with a server error this many times is set aside as a
    /// dead letter (a web host that is down or refuses our key is waited for without end).
    int maxServerErrors = 8;
    std::size_t maxInFlight = 16;  ///< reports on their way at once
    /// Past this many waiting, the server says it is not ready (it keeps every one).
    std::size_t maxHands = 10000;
};

/// What became of the reports so far; readable from any thread.
struct ReportCounts {
    std::atomic<std::size_t> unsent{0};        ///< reports waiting for the web host to book them
    std::atomic<std::size_t> attempts{0};      ///< posts begun, resends included
    std::atomic<std::size_t> delivered{0};     ///< reports the web host booked
    std::atomic<std::size_t> deadLettered{0};  ///< reports it would not book, set aside
    std::atomic<std::size_t> keyRefused{0};    ///< answers that refused this server's key
    std::atomic<std::size_t> stakesTaken{0};
    std::atomic<std::size_t> stakesRefused{0};  ///< not enough coins, or refused
    std::atomic<std::size_t> stakesFailed{0};   ///< no answer: the seat was left out
};

class WebReporter : public HandReporter, public StakeTaker {
public:
    /// `webHost`: http://host:port; empty: no web host, stakes are taken without one and
    /// reports only logged (a table played for nothing).
    WebReporter(boost::asio::io_context& io, std::string webHost, std::string key, HandStore& store,
                ReportRetryConfig retry = {});
    ~WebReporter() override;
    /// Sends what the store kept from an earlier run, and voids the hands left open by it.
    void resume();
    void report(HandReport hand, std::function<void(Settlement)> done) override;
    void take(const StakeAsk& ask, std::function<void(StakeAnswer)> then) override;
    /// Sends nothing more and logs how many reports are left for the next start. On the io thread.
    void stop();
    const ReportCounts& counts() const { return counts_; }

private:
    struct Pending {
        std::string handId, body, signature;
        double delayMs = 0;
        int serverErrors = 0;
        bool first = true;
        std::function<void(Settlement)> done;  // until the first attempt ended
        std::unique_ptr<boost::asio::steady_timer> backoff;
    };
    void enqueue(const std::string& handId, std::string body, std::function<void(Settlement)> done);
    void pump();
    void send(Pending& p);
    void answered(const std::string& handId, const PostOutcome& outcome);
    void retryLater(Pending& p, const std::string& why);
    void keyRefused(const PostOutcome& o, const std::string& consequence);
    void finishFirst(Pending& p, Settlement s);

    boost::asio::io_context& io_;
    PostTarget reports_, stakes_;
    std::string key_;
    HandStore& store_;
    ReportRetryConfig retry_;
    std::map<std::string, Pending> pending_;  // by hand id
    std::deque<std::string> ready_;           // hand ids waiting for a free slot
    std::size_t inFlight_ = 0;
    bool stopped_ = false;
    ReportCounts counts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace roomserver
