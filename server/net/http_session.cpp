// One HTTP connection: wait for a request, read it under deadlines and limits, hand it to the
// handler, write the answer, and again while the client keeps the connection alive.
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/core/string.hpp>

#include "http_shared.hpp"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
using error_code = boost::system::error_code;

namespace {

class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, Ticket ticket, std::shared_ptr<const HttpShared> shared)
        : socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          ticket_(std::move(ticket)),
          shared_(std::move(shared)),
          buffer_(shared_->config.headerLimit + 64 * 1024) {
        error_code ec;
        auto remote = socket_.remote_endpoint(ec);
        if (!ec) peer_ = remote.address().to_string();
    }

    void start() {
        ticket_.watch(weak_from_this());
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
    }

    void drain() override {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->draining_ = true;
            // Only a connection with nothing begun is closed now: a request being read is read
            // (under its deadlines) and answered, like one being handled.
            if (self->state_ == State::Waiting && !self->inputArrived()) self->close();
        });
    }

private:
    enum class State { Waiting, Reading, Busy };
    const HttpConfig& config() const { return shared_->config; }

    void awaitRequest() {
        state_ = State::Waiting;
        if (draining_ && !inputArrived()) return close();
        if (buffer_.size() > 0) return readHeader();  // the next request is already here
        arm(config().idleTimeout);
        socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
            if (ec || !self->socket_.is_open()) return self->close();
            self->readHeader();
        });
    }

    void readHeader() {
        state_ = State::Reading;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(config().headerLimit));
        parser_->body_limit(config().bodyLimit);
        arm(config().headerTimeout);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(error_code ec) {
        if (ec) return fail(ec);
        if (parser_->is_done()) return onRequest();
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            arm(config().writeTimeout);
            return asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                                     [self = shared_from_this()](error_code ec, std::size_t) {
                                         if (ec) return self->close();
                                         self->readBody();
                                     });
        }
        readBody();
    }

    void readBody() {
        arm(config().bodyTimeout);
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->fail(ec);
            self->onRequest();
        });
    }

    void onRequest() {
        disarm();
        state_ = State::Busy;
        HttpRequest request = parser_->release();
        parser_.reset();
        auto self = shared_from_this();
        shared_->handler(std::move(request), peer_, [self](HttpResponse res) {
            asio::post(self->socket_.get_executor(),
                       [self, res = std::move(res)]() mutable { self->send(std::move(res)); });
        });
    }

    void send(HttpResponse res) {
        if (!socket_.is_open()) return;
        if (draining_) res.keep_alive(false);
        out_ = std::make_shared<HttpResponse>(std::move(res));
        arm(config().writeTimeout);
        http::async_write(socket_, *out_, [self = shared_from_this()](error_code ec, std::size_t) {
            bool keep = self->out_->keep_alive();
            self->out_.reset();
            if (ec || !keep) return self->close();
            self->awaitRequest();
        });
    }

    /// A request that cannot be read: say why when it is the client's fault, then close.
    void fail(error_code ec) {
        if (!socket_.is_open() || ec == asio::error::operation_aborted || ec == http::error::end_of_stream ||
            ec == asio::error::eof)
            return close();
        http::status status = http::status::bad_request;
        if (ec == http::error::body_limit)
            status = http::status::payload_too_large;
        else if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            status = http::status::request_header_fields_too_large;
        else if (ec.category() != http::make_error_code(http::error::bad_target).category())
            return close();  // a network error: nobody to tell
        state_ = State::Busy;
        HttpResponse res{status, 11};
        res.set(http::field::content_type, "text/plain");
        res.body() = std::string(http::obsolete_reason(status)) + "\n";
        res.keep_alive(false);
        res.prepare_payload();
        send(std::move(res));
    }

    /// Whether bytes of a next request are here (read or waiting in the socket).
    bool inputArrived() {
        error_code ec;
        return buffer_.size() > 0 || (socket_.is_open() && socket_.available(ec) > 0);
    }

    void arm(std::chrono::milliseconds after) {
        ++deadline_;
        timer_.expires_after(after);
        timer_.async_wait([self = shared_from_this(), at = deadline_](error_code ec) {
            if (!ec && at == self->deadline_) self->close();
        });
    }
    void disarm() {
        ++deadline_;
        timer_.cancel();
    }

    void close() {
        disarm();
        if (!socket_.is_open()) return;
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    Ticket ticket_;
    std::shared_ptr<const HttpShared> shared_;
    beast::flat_buffer buffer_;
    std::string peer_;  // the client's address, "" when the socket could not tell
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<HttpResponse> out_;
    State state_ = State::Waiting;
    std::uint64_t deadline_ = 0;
    bool draining_ = false;
};

/// Delivers a 503 to a connection beyond the cap: the client reads why instead of a reset.
class Refusal : public std::enable_shared_from_this<Refusal> {
public:
    Refusal(tcp::socket socket, std::shared_ptr<HttpShared> shared)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), shared_(std::move(shared)) {
        ++shared_->refusing;
    }
    ~Refusal() { --shared_->refusing; }

    void start() {
        static const char kFull[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 25\r\n"
            "Connection: close\r\nRetry-After: 1\r\n\r\nthe server is too busy.\r\n";
        timer_.expires_after(std::chrono::seconds(1));
        timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (!ec) self->socket_.close(ec);
        });
        asio::async_write(socket_, asio::buffer(kFull, sizeof kFull - 1),
                          [self = shared_from_this()](error_code ec, std::size_t) {
                              if (ec) return self->finish();
                              // Half-close, then drop what the client sent: closing with unread
                              // bytes would reset the connection and lose the answer.
                              self->socket_.shutdown(tcp::socket::shutdown_send, ec);
                              self->discard();
                          });
    }

private:
    void discard() {
        socket_.async_read_some(asio::buffer(sink_), [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->finish();
            self->discard();
        });
    }
    void finish() {
        error_code ignored;
        timer_.cancel();
        socket_.close(ignored);
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    std::shared_ptr<HttpShared> shared_;
    char sink_[4096];
};

}  // namespace

void start_http_session(tcp::socket socket, Ticket ticket, std::shared_ptr<const HttpShared> shared) {
    std::make_shared<HttpSession>(std::move(socket), std::move(ticket), std::move(shared))->start();
}

void refuse_http(tcp::socket socket, const std::shared_ptr<HttpShared>& shared) {
    // Refusals are bounded too: past a few hundred at once a connection is simply closed.
    if (shared->refusing.load() >= 256) {
        error_code ignored;
        socket.close(ignored);
        return;
    }
    std::make_shared<Refusal>(std::move(socket), shared)->start();
}

}  // namespace net
