#include "socket_session.hpp"

#include <array>
#include <deque>
#include <span>

#include "rooms/frame.hpp"
#include "runtime/log.hpp"

namespace roomserver {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

class SocketSession : public Peer, public net::Connection, public std::enable_shared_from_this<SocketSession> {
public:
    SocketSession(tcp::socket s, net::Ticket ticket, World& world, SocketLimits limits)
        : socket_(std::move(s)), timer_(socket_.get_executor()), ticket_(std::move(ticket)), world_(world),
          limits_(limits) {}

    void start() {
        boost::system::error_code ec;
        auto remote = socket_.remote_endpoint(ec);
        address = ec ? std::string("?") : remote.address().to_string();
        ticket_.watch(weak_from_this());
        world_.connected(*this);
        armIdle();
        read();
    }

    /// The server is stopping: no more requests are read, what is queued goes out, then the close.
    void drain() override {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (!self->closed_) self->close();
        });
    }

    void deliver(const std::shared_ptr<const rt::Bytes>& frame) override {
        if (closed_) return;
        queued_ += frame->size();
        if (queued_ > limits_.maxQueuedBytes) return drop("reads too slowly");
        out_.push_back(frame);
        // What one turn of the loop sends this client (a request's pushes and its ack, a
        // table's round) goes out in one write once the turn is over.
        if (!writing_ && !flushPosted_) {
            flushPosted_ = true;
            asio::post(socket_.get_executor(), [self = shared_from_this()] {
                self->flushPosted_ = false;
                if (!self->closed_ && !self->writing_) self->write();
            });
        }
    }

    void close() override {
        closing_ = true;
        if (out_.empty() && !writing_) shutdown();  // else the last write ends it
    }

private:
    void armIdle() {
        timer_.expires_after(std::chrono::microseconds(static_cast<std::int64_t>(limits_.idleMs * 1000)));
        timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (!ec) self->drop("idle");
        });
    }

    void read() {
        socket_.async_read_some(asio::buffer(buf_), [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
            if (self->closed_) return;
            if (ec) return self->drop("");
            self->reader_.feed(self->buf_.data(), n);
            try {
                while (!self->closing_ && !self->closed_) {
                    auto m = self->reader_.next();
                    if (!m) break;
                    self->armIdle();
                    self->world_.request(*self, *m);
                }
            } catch (const rooms::FrameError& e) {
                rt::log::info(std::string("rooms: bad frame, connection closed: ") + e.what());
                self->world_.disconnected(*self);
                self->deliver(std::make_shared<const rt::Bytes>(rooms::encode_frame({{"ev", "error"}, {"error", "bad frame"}})));
                return self->close();
            }
            if (!self->closed_ && !self->closing_) self->read();
        });
    }

    void write() {
        if (out_.empty()) {
            if (closing_) shutdown();
            return;
        }
        writing_ = true;
        batch_ = std::min(out_.size(), gather_.size());
        for (std::size_t i = 0; i < batch_; ++i) gather_[i] = asio::buffer(*out_[i]);
        asio::async_write(socket_, std::span<const asio::const_buffer>(gather_.data(), batch_),
                          [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                              self->writing_ = false;
                              if (self->closed_) return;
                              if (ec) return self->drop("");
                              self->queued_ -= n;
                              self->out_.erase(self->out_.begin(), self->out_.begin() + static_cast<std::ptrdiff_t>(self->batch_));
                              self->write();
                          });
    }

    void drop(const std::string& why) {
        if (closed_) return;
        if (!why.empty()) rt::log::debug("rooms: connection closed: " + why);
        shutdown();
    }

    void shutdown() {
        if (closed_) return;
        closed_ = true;
        world_.disconnected(*this);
        boost::system::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        timer_.cancel();
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    net::Ticket ticket_;
    World& world_;
    SocketLimits limits_;
    std::array<std::uint8_t, 2048> buf_{};  // requests are small; a burst just takes more reads
    rooms::FrameReader reader_;
    std::deque<std::shared_ptr<const rt::Bytes>> out_;
    std::array<asio::const_buffer, 16> gather_;  // the frames of the write under way: out_'s first batch_
    std::size_t batch_ = 0;
    std::size_t queued_ = 0;
    bool writing_ = false, flushPosted_ = false, closing_ = false, closed_ = false;
};

}  // namespace

void start_socket_session(tcp::socket socket, net::Ticket ticket, World& world, SocketLimits limits) {
    std::make_shared<SocketSession>(std::move(socket), std::move(ticket), world, limits)->start();
}

}  // namespace roomserver
