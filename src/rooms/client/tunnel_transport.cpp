// The HTTP tunnel: the same frames in POST bodies on the room server's HTTP port. The client
// sends what it has at once and otherwise polls, so the server's pushes wait at most one poll.
#include <deque>

#include "rooms/client/transport.hpp"
#include "rooms/frame.hpp"
#include "runtime/http_client.hpp"
#include "runtime/scheduler.hpp"

namespace rooms {
namespace {

class TunnelTransport : public Transport {
public:
    TunnelTransport(rt::HttpClient& http, rt::Scheduler& clock, const std::string& host, int port, int poll_ms,
                    TransportSink sink)
        : http_(http), clock_(clock), runtimeAlive_(clock.lifetime()), base_("http://" + host + ":" + std::to_string(port) + "/tunnel/"),
          pollMs_(poll_ms), sink_(std::move(sink)) {
        rt::HttpRequest req;
        req.method = "POST";
        req.url = base_ + "open";
        req.timeout_ms = 5000;
        inFlight_ = http_.send(std::move(req), [this](const rt::HttpResponse& r) {
            inFlight_ = 0;
            if (!r.ok() || r.body.empty() || r.body.size() > 64)
                return fail(r.error.empty() ? "the room server's tunnel refused: HTTP " + std::to_string(r.status)
                                            : "cannot reach the room server's tunnel: " + r.error);
            token_.assign(r.body.begin(), r.body.end());
            open_ = true;
            sink_.opened(true, "");
            if (!done_) exchange();
        });
    }
    ~TunnelTransport() override { close(); }

    void send(const rt::Record& message) override {
        rt::Bytes f = encode_frame(message);
        out_.insert(out_.end(), f.begin(), f.end());
        if (open_ && !inFlight_) exchange();
    }

    // The runtime pumps HTTP itself (and settles it headless); nothing more to do here.
    void pump(bool, const std::function<bool()>&) override {}

    void close() override {
        if (done_) return;
        done_ = true;
        if (runtimeAlive_.expired()) return;  // the runtime took its requests and timers with it
        if (inFlight_) http_.cancel(inFlight_);
        if (poll_) clock_.cancel(poll_);
        inFlight_ = poll_ = 0;
    }

private:
    void fail(const std::string& error) {
        if (done_) return;
        bool was_open = open_;
        close();
        if (was_open)
            sink_.closed(error);
        else
            sink_.opened(false, error);
    }

    void exchange() {
        if (poll_) clock_.cancel(poll_);
        poll_ = 0;
        rt::HttpRequest req;
        req.method = "POST";
        req.url = base_ + token_;
        req.body.swap(out_);
        req.headers = {"Content-Type: application/octet-stream"};
        req.timeout_ms = 10000;
        inFlight_ = http_.send(std::move(req), [this](const rt::HttpResponse& r) {
            inFlight_ = 0;
            if (!r.ok()) return fail(r.status == 404 ? "the room server ended the tunnel session"
                                                     : "the room server's tunnel failed: " + r.error);
            if (auto bad = deliver_frames(reader_, r.body.data(), r.body.size(), sink_, done_)) return fail(*bad);
            if (done_) return;
            if (!out_.empty())
                exchange();
            else
                poll_ = clock_.delayedCall(pollMs_, [this] {
                    poll_ = 0;
                    if (!inFlight_) exchange();
                });
        });
    }

    rt::HttpClient& http_;
    rt::Scheduler& clock_;
    std::weak_ptr<const int> runtimeAlive_;
    std::string base_, token_;
    int pollMs_;
    TransportSink sink_;
    FrameReader reader_;
    rt::Bytes out_;
    std::uint64_t inFlight_ = 0, poll_ = 0;
    bool open_ = false, done_ = false;
};

}  // namespace

std::unique_ptr<Transport> make_tunnel_transport(rt::HttpClient& http, rt::Scheduler& clock, const std::string& host,
                                                 int port, int poll_ms, TransportSink sink) {
    return std::make_unique<TunnelTransport>(http, clock, host, port, poll_ms, std::move(sink));
}

}  // namespace rooms
