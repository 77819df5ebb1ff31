#pragma once
// Reports settled hands to the web host: POST /rooms/hands, a JSON body signed with
// HMAC-SHA256 under the key the two servers share (header X-Orvanta-Signature). A report the
// web host did not take is kept and sent again, in order, until it does.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <atomic>
#include <boost/asio.hpp>
#include <deque>
#include <memory>
#include <string>

#include "report_post.hpp"
#include "world.hpp"

namespace roomserver {

/// The JSON body of a report.
std::string hand_report_json(const std::vector<HandReport>& hands);
/// Lower-case hex HMAC-SHA256 of `body` under `key`.
std::string sign_report(const std::string& key, const std::string& body);

struct ReportRetryConfig {
    double firstDelayMs = 500;  ///< the wait before the first resend; it doubles with each failure
    double maxDelayMs = 60000;  ///< ... up to this
    double timeoutMs = 5000;    ///< one attempt that takes longer has failed
    std::size_t maxHands = 10000;  ///< hands kept unsent at most; past it the oldest are dropped
};

/// What became of the reports so far; readable from any thread.
struct ReportCounts {
    std::atomic<std::size_t> unsent{0};     ///< reports waiting for the web host to take them
    std::atomic<std::size_t> attempts{0};   ///< posts begun, resends included
    std::atomic<std::size_t> delivered{0};  ///< reports the web host took
    std::atomic<std::size_t> refused{0};    ///< reports the web host judged bad, dropped
    std::atomic<std::size_t> overflowed{0}; ///< reports dropped because too many were waiting
};

class WebReporter : public HandReporter {
public:
    /// `webHost`: http://host:port; empty sends nothing (hands are only logged).
    WebReporter(boost::asio::io_context& io, std::string webHost, std::string key, ReportRetryConfig retry = {});
    ~WebReporter() override;
    /// `done` runs once this report's first attempt has ended, whatever came of it, or at once
    /// when the web host is known to be failing: the table never waits out a back-off.
    void report(std::vector<HandReport> hands, std::function<void()> done) override;
    /// Sends nothing more and logs how many reports were left unsent. On the io thread.
    void stop();
    const ReportCounts& counts() const { return counts_; }

private:
    struct Pending {
        std::vector<HandReport> hands;
        std::string body, signature;
        std::function<void()> done;
    };
    void sendFirst();
    void answered(const PostOutcome& outcome);
    void retryLater(const std::string& why);
    void releaseWaitingTables();
    void dropOldestBeyondBound();

    boost::asio::io_context& io_;
    PostTarget to_;
    std::string key_;
    ReportRetryConfig retry_;
    std::deque<Pending> queue_;
    std::size_t hands_ = 0;  ///< hands in queue_
    bool posting_ = false;   ///< the front report is on its way
    bool waiting_ = false;   ///< the front report waits out a back-off
    bool failing_ = false;  ///< the last attempt failed and none has succeeded since
    bool stopped_ = false;
    double delayMs_;
    boost::asio::steady_timer backoff_;
    ReportCounts counts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace roomserver
