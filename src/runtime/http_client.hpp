#pragma once
// Non-blocking HTTP(S) on the app's thread: transfers move on when pumped once a frame, and
// their results and progress are delivered from pump(), never from another thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value.hpp"

namespace rt {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    Bytes body;
    std::vector<std::string> headers;
    long timeout_ms = 15000;
    /// When above 0: the transfer fails once no byte has come for this long (a stalled
    /// download), however long it may take in all.
    long stall_ms = 0;
};

struct HttpResponse {
    long status = 0;
    Bytes body;
    std::string contentType;
    /// Transport failure (refused, timed out, bad address); empty when an HTTP answer came.
    std::string error;
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpClient {
public:
    using Done = std::function<void(const HttpResponse&)>;
    using Progress = std::function<void(std::uint64_t received, std::uint64_t expected)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a transfer; `done` runs once from a later pump(). Cookies are kept for the run.
    std::uint64_t send(HttpRequest request, Done done, Progress progress = {});
    void cancel(std::uint64_t id);
    /// The cookies held now, as "name=value" (what a Cookie header would carry).
    std::vector<std::string> cookies() const;
    std::size_t inFlight() const { return transfers_.size(); }

    /// Sends every later transfer for `host`:`port` to `toHost`:`toPort` instead, the address
    /// in the request left as it is (a stable name for a server whose port changes per run).
    void connectTo(const std::string& host, int port, const std::string& toHost, int toPort);

    /// Moves transfers on and delivers progress and results. With `settle` it waits until no
    /// transfer is left (each still bounded by its own timeout).
    void pump(bool settle = false);

private:
    struct Transfer;
    void deliver();
    void* multi_;
    void* share_;
    void* connectTo_ = nullptr;
    std::uint64_t next_id_ = 0;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace rt
