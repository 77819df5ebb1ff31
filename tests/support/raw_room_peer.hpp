#pragma once
// A bare room-protocol socket, as an attacker (or a client that stops reading) would use it.
#include <poll.h>
#include <sys/socket.h>

#include <utility>  // before Asio: its coroutine header uses std::exchange

#include <array>
#include <boost/asio.hpp>
#include <optional>
#include <vector>

#include "rooms/frame.hpp"

struct RawPeer {
    /// `receiveBuffer`: the socket's receive buffer in bytes (0: the system's), set before the
    /// connection so the window it offers stays that small.
    /// `from`: the loopback address to connect from (127.0.0.2 is another client address).
    explicit RawPeer(int port, int receiveBuffer = 0, const char* from = nullptr) : socket(io) {
        namespace asio = boost::asio;
        socket.open(asio::ip::tcp::v4());
        if (receiveBuffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
        if (from) socket.bind({asio::ip::make_address(from), 0});
        socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    }
    void send(const rt::Bytes& b) { boost::asio::write(socket, boost::asio::buffer(b)); }
    /// The next frame; nullopt when the server closed (see `closed`) or sent nothing for 3 s.
    std::optional<rt::Record> next() {
        for (;;) {
            if (auto m = reader.next()) return m;
            // No read waits longer than 3 s: a silent server fails the test, never hangs it.
            pollfd p{socket.native_handle(), POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0) return std::nullopt;
            ssize_t n = ::recv(socket.native_handle(), buf.data(), buf.size(), 0);
            if (n <= 0) {
                closed = true;
                return std::nullopt;
            }
            reader.feed(buf.data(), static_cast<std::size_t>(n));
        }
    }
    /// Reads until the server closes (or 3 s of silence); gives the frames it sent.
    std::vector<rt::Record> drain() {
        std::vector<rt::Record> out;
        while (auto m = next()) out.push_back(*m);
        return out;
    }

    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket;
    rooms::FrameReader reader;
    std::array<std::uint8_t, 4096> buf{};
    bool closed = false;  ///< the last read met the server's close, not silence
};
