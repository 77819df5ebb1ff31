#pragma once
// The room protocol's framing, shared by the room server and its client: a 4-byte big-endian
// length, then that many bytes of one AMF3 record. Both sides refuse frames above the cap.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "runtime/value.hpp"

namespace rooms {

/// Largest body either side accepts; a room list or a table's variables fit many times over.
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;

/// A peer sent something that is not a frame of ours: the connection is closed.
struct FrameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The frame of one record (length prefix included). Throws FrameError above the cap.
rt::Bytes encode_frame(const rt::Record& message);

/// Collects bytes as they arrive and hands out whole records.
class FrameReader {
public:
    explicit FrameReader(std::size_t max_body = kMaxFrameBytes) : max_(max_body) {}
    void feed(const std::uint8_t* data, std::size_t n);
    /// The next whole record, or nothing until more bytes come. Throws FrameError for an
    /// oversized, empty or undecodable frame, or a body that is not a record.
    std::optional<rt::Record> next();
    /// Bytes received and not yet handed out.
    std::size_t buffered() const { return buf_.size() - pos_; }

private:
    std::size_t max_;
    rt::Bytes buf_;
    std::size_t pos_ = 0;
};

}  // namespace rooms
