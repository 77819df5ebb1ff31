#include "report_post.hpp"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>

#include "rooms/protocol.hpp"

namespace roomserver {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

namespace {
struct Exchange : std::enable_shared_from_this<Exchange> {
    explicit Exchange(boost::asio::io_context& io) : resolver(io), stream(io), deadline(io) {}
    tcp::resolver resolver;
    beast::tcp_stream stream;
    boost::asio::steady_timer deadline;
    bool timedOut = false;
    beast::flat_buffer buf;
    http::request<http::string_body> req;
    http::response<http::string_body> res;
    std::function<void(PostOutcome)> then;

    void finish(PostOutcome outcome) {
        deadline.cancel();
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        auto t = std::move(then);
        then = nullptr;
        if (t) t(std::move(outcome));
    }
    void fail(const beast::error_code& ec) { finish({0, timedOut ? std::string("timed out") : ec.message()}); }
};
}  // namespace

void post_report(boost::asio::io_context& io, const PostTarget& to, std::string body, const std::string& signature,
                 std::chrono::milliseconds timeout, std::function<void(PostOutcome)> then) {
    auto x = std::make_shared<Exchange>(io);
    x->then = std::move(then);
    x->req = http::request<http::string_body>(http::verb::post, to.path, 11);
    x->req.set(http::field::host, to.host + ":" + to.port);
    x->req.set(http::field::content_type, "application/json");
    x->req.set(rooms::proto::kSignatureHeader, signature);
    x->req.body() = std::move(body);
    x->req.prepare_payload();
    // One deadline for the whole exchange, the name lookup included: a report that hangs
    // would hold back every report queued behind it.
    x->deadline.expires_after(timeout);
    x->deadline.async_wait([w = std::weak_ptr<Exchange>(x)](beast::error_code ec) {
        auto x = w.lock();
        if (ec || !x) return;
        x->timedOut = true;
        x->resolver.cancel();
        x->stream.cancel();
    });
    x->resolver.async_resolve(to.host, to.port, [x](beast::error_code ec, tcp::resolver::results_type r) {
        if (ec) return x->fail(ec);
        x->stream.async_connect(r, [x](beast::error_code ec2, const tcp::endpoint&) {
            if (ec2) return x->fail(ec2);
            http::async_write(x->stream, x->req, [x](beast::error_code ec3, std::size_t) {
                if (ec3) return x->fail(ec3);
                http::async_read(x->stream, x->buf, x->res, [x](beast::error_code ec4, std::size_t) {
                    if (ec4) return x->fail(ec4);
                    int status = x->res.result_int();
                    x->finish({status, x->res.body()});
                });
            });
        });
    });
}

}  // namespace roomserver
