// The socket transport: Boost.Asio on an io_context of its own that only pump() runs, so
// every callback lands on the app's thread.
#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <chrono>
#include <deque>

#include "rooms/client/transport.hpp"
#include "rooms/frame.hpp"

namespace rooms {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class SocketTransport : public Transport {
public:
    SocketTransport(const std::string& host, int port, TransportSink sink)
        : socket_(io_), resolver_(io_), sink_(std::move(sink)) {
        resolver_.async_resolve(host, std::to_string(port), [this](boost::system::error_code ec, auto results) {
            if (ec) return fail("cannot resolve the room server: " + ec.message());
            asio::async_connect(socket_, results, [this](boost::system::error_code ec2, const tcp::endpoint&) {
                if (ec2) return fail("cannot connect to the room server: " + ec2.message());
                socket_.set_option(tcp::no_delay(true));
                open_ = true;
                sink_.opened(true, "");
                read();
                write();
            });
        });
    }
    ~SocketTransport() override { close(); }

    void send(const rt::Record& message) override {
        ++traffic_;
        out_.push_back(encode_frame(message));
        if (out_.size() == 1 && open_) write();
    }

    void pump(bool settle, const std::function<bool()>& waiting) override {
        io_.poll();
        if (!settle) return;
        // Headless: wait (bounded) for the answers to what was sent, so runs are repeatable.
        // A server that let one wait run out is not waited for again until it sends or is
        // sent something: the app's own time limits (on the virtual clock) then decide.
        if (silentSince_ == traffic_) return;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done_ && (!open_ || waiting()) && std::chrono::steady_clock::now() < deadline) {
            io_.restart();
            io_.run_one_for(std::chrono::milliseconds(50));
        }
        io_.restart();
        if (!done_ && (!open_ || waiting())) silentSince_ = traffic_;
    }

    void close() override {
        if (done_) return;
        done_ = true;
        boost::system::error_code ignored;
        socket_.close(ignored);
        resolver_.cancel();
        io_.restart();
        io_.poll();  // let the cancelled handlers run now, while this object is whole
    }

private:
    void fail(const std::string& error) {
        if (done_) return;
        done_ = true;
        boost::system::error_code ignored;
        socket_.close(ignored);
        if (open_)
            sink_.closed(error);
        else
            sink_.opened(false, error);
    }

    void read() {
        socket_.async_read_some(asio::buffer(buf_), [this](boost::system::error_code ec, std::size_t n) {
            if (done_) return;
            if (ec) return fail(ec == asio::error::eof ? "the room server closed the connection" : ec.message());
            ++traffic_;
            if (auto bad = deliver_frames(reader_, buf_.data(), n, sink_, done_)) return fail(*bad);
            if (done_) return;
            read();
        });
    }

    void write() {
        if (out_.empty() || writing_ || done_) return;
        writing_ = true;
        asio::async_write(socket_, asio::buffer(out_.front()), [this](boost::system::error_code ec, std::size_t) {
            writing_ = false;
            if (done_) return;
            if (ec) return fail("cannot write to the room server: " + ec.message());
            out_.pop_front();
            write();
        });
    }

    asio::io_context io_;
    tcp::socket socket_;
    tcp::resolver resolver_;
    TransportSink sink_;
    std::array<std::uint8_t, 16384> buf_{};
    FrameReader reader_;
    std::deque<rt::Bytes> out_;
    bool open_ = false, writing_ = false, done_ = false;
    /// Messages sent and reads taken so far, and that count when a headless wait last ran out.
    std::uint64_t traffic_ = 0, silentSince_ = ~std::uint64_t{0};
};

}  // namespace

std::unique_ptr<Transport> make_socket_transport(const std::string& host, int port, TransportSink sink) {
    return std::make_unique<SocketTransport>(host, port, std::move(sink));
}

}  // namespace rooms
