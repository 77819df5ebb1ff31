#pragma once
// One attempt at posting a signed request (a stake, a hand report) to the web host: no
// retrying here.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <chrono>
#include <functional>
#include <string>

namespace roomserver {

struct PostOutcome {
    int status = 0;     ///< the HTTP status; 0 when no answer came (refused, reset, timed out)
    std::string error;  ///< why there was no answer, or the body of the answer
};

struct PostTarget {
    std::string host, port, path;
};

/// Posts `body` with its signature; `then` runs once on `io`'s thread with the outcome.
void post_report(boost::asio::io_context& io, const PostTarget& to, std::string body, const std::string& signature,
                 std::chrono::milliseconds timeout, std::function<void(PostOutcome)> then);

}  // namespace roomserver
