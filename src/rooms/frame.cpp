#include "rooms/frame.hpp"

#include "amf/amf3.hpp"

namespace rooms {

rt::Bytes encode_frame(const rt::Record& message) {
    rt::Bytes body = amf::encode_amf3(rt::Value(message));
    if (body.size() > kMaxFrameBytes) throw FrameError("frame of " + std::to_string(body.size()) + " bytes");
    rt::Bytes out(4 + body.size());
    auto n = static_cast<std::uint32_t>(body.size());
    out[0] = static_cast<std::uint8_t>(n >> 24);
    out[1] = static_cast<std::uint8_t>(n >> 16);
    out[2] = static_cast<std::uint8_t>(n >> 8);
    out[3] = static_cast<std::uint8_t>(n);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

void FrameReader::feed(const std::uint8_t* data, std::size_t n) {
    // Drop what was handed out before growing, so a long session keeps a small buffer.
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 4096) {
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
    buf_.insert(buf_.end(), data, data + n);
}

std::optional<rt::Record> FrameReader::next() {
    if (buffered() < 4) return std::nullopt;
    const std::uint8_t* p = buf_.data() + pos_;
    std::size_t n = (std::size_t(p[0]) << 24) | (std::size_t(p[1]) << 16) | (std::size_t(p[2]) << 8) | p[3];
    if (n == 0) throw FrameError("empty frame");
    if (n > max_) throw FrameError("frame of " + std::to_string(n) + " bytes is over the limit");
    if (buffered() < 4 + n) return std::nullopt;
    rt::Value v;
    try {
        v = amf::decode_amf3(rt::Bytes(p + 4, p + 4 + n));
    } catch (const amf::DecodeError& e) {
        throw FrameError(std::string("unreadable frame: ") + e.what());
    }
    pos_ += 4 + n;
    if (!v.is_record()) throw FrameError("frame body is not a record");
    return v.as_record();
}

}  // namespace rooms
