#include "rooms/client/transport.hpp"

#include "rooms/frame.hpp"

namespace rooms {

std::optional<std::string> deliver_frames(FrameReader& reader, const std::uint8_t* data, std::size_t n,
                                          const TransportSink& sink, const bool& done) {
    reader.feed(data, n);
    try {
        while (auto m = reader.next()) {
            sink.message(std::move(*m));
            if (done) return std::nullopt;
        }
    } catch (const FrameError& e) {
        return std::string("the room server sent a bad frame: ") + e.what();
    }
    return std::nullopt;
}

}  // namespace rooms
