#pragma once
// Reports settled hands to the web host: POST /rooms/hands, a JSON body signed with
// HMAC-SHA256 under the key the two servers share (header X-Orvanta-Signature).
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <string>

#include "world.hpp"

namespace roomserver {

/// The JSON body of a report.
std::string hand_report_json(const std::vector<HandReport>& hands);
/// Lower-case hex HMAC-SHA256 of `body` under `key`.
std::string sign_report(const std::string& key, const std::string& body);

class WebReporter : public HandReporter {
public:
    /// `webHost`: http://host:port; empty sends nothing (hands are only logged).
    WebReporter(boost::asio::io_context& io, std::string webHost, std::string key);
    void report(std::vector<HandReport> hands, std::function<void()> done) override;

private:
    boost::asio::io_context& io_;
    std::string host_, port_, key_;
};

}  // namespace roomserver
