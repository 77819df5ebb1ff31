#pragma once
// Bounds-checked big-endian reading and writing for the AMF codecs.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/value.hpp"

namespace amf {

/// Malformed or hostile input: the decoder stops with this, never reading out of bounds.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Out of line, so that the checks which may throw stay small enough to inline.
[[noreturn]] void throw_truncated(std::size_t need, std::size_t have);

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    explicit Reader(const rt::Bytes& b) : Reader(b.data(), b.size()) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    bool atEnd() const { return p_ == end_; }
    /// Fails unless `n` more bytes are there (guards every length taken from the input).
    void need(std::size_t n) const {
        if (n > remaining()) [[unlikely]]
            throw_truncated(n, remaining());
    }
    std::uint8_t u8() {
        need(1);
        return *p_++;
    }
    std::uint16_t u16() { return big_endian<std::uint16_t>(); }
    std::uint32_t u32() { return big_endian<std::uint32_t>(); }
    double f64() {
        std::uint64_t bits = big_endian<std::uint64_t>();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::string str(std::size_t n) { return std::string(view(n)); }
    /// The next `n` bytes as text, in place (valid as long as the input).
    std::string_view view(std::size_t n) {
        need(n);
        std::string_view s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    rt::Bytes bytes(std::size_t n) {
        need(n);
        rt::Bytes b(p_, p_ + n);
        p_ += n;
        return b;
    }
    /// A reader of the next `n` bytes, which this one skips.
    Reader part(std::size_t n) {
        need(n);
        Reader r(p_, n);
        p_ += n;
        return r;
    }
    /// AMF3's variable-length 29-bit unsigned integer (it heads most AMF3 values, so it is
    /// always inlined).
    [[gnu::always_inline]] std::uint32_t u29() {
        std::uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            std::uint8_t b = u8();
            if (!(b & 0x80)) return (v << 7) | b;
            v = (v << 7) | (b & 0x7F);
        }
        return (v << 8) | u8();
    }

private:
    /// The next sizeof(T) bytes, most significant first.
    template <class T>
    T big_endian() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (sizeof(T) == 2) v = __builtin_bswap16(v);
            if constexpr (sizeof(T) == 4) v = __builtin_bswap32(v);
            if constexpr (sizeof(T) == 8) v = __builtin_bswap64(v);
        }
        return v;
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

/// Appends to a buffer that grows ahead of what is written, so that most appends are a
/// bounds check and a copy.
class Writer {
public:
    /// What was written (the buffer cut to it, and its room too if far more was reserved).
    rt::Bytes& bytes() {
        lastSize() = std::min(used_, kFirstRoomAtMost);
        out_.resize(used_);
        if (out_.capacity() > 2 * used_ + kAhead) out_.shrink_to_fit();
        return out_;
    }
    std::size_t size() const { return used_; }
    /// Writes `v` over the four bytes at `at` (a length known only after what it measures).
    void patchU32(std::size_t at, std::uint32_t v) { big_endian(out_.data() + at, v, 4); }
    void u8(std::uint8_t v) { *grow(1) = v; }
    void u16(std::uint16_t v) { big_endian(grow(2), v, 2); }
    void u32(std::uint32_t v) { big_endian(grow(4), v, 4); }
    void f64(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        big_endian(grow(8), bits, 8);
    }
    void raw(const std::string& s) { raw(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
    void raw(const rt::Bytes& b) { raw(b.data(), b.size()); }
    void raw(const std::uint8_t* p, std::size_t n) {
        if (n) std::memcpy(grow(n), p, n);
    }
    /// Writes 0..0x1FFFFFFF as AMF3's U29.
    void u29(std::uint32_t v) {
        v &= 0x1FFFFFFF;
        if (v < 0x80) {
            u8(static_cast<std::uint8_t>(v));
        } else if (v < 0x4000) {
            std::uint8_t* b = grow(2);
            b[0] = static_cast<std::uint8_t>((v >> 7) | 0x80);
            b[1] = static_cast<std::uint8_t>(v & 0x7F);
        } else if (v < 0x200000) {
            std::uint8_t* b = grow(3);
            b[0] = static_cast<std::uint8_t>((v >> 14) | 0x80);
            b[1] = static_cast<std::uint8_t>(((v >> 7) & 0x7F) | 0x80);
            b[2] = static_cast<std::uint8_t>(v & 0x7F);
        } else {
            std::uint8_t* b = grow(4);
            b[0] = static_cast<std::uint8_t>((v >> 22) | 0x80);
            b[1] = static_cast<std::uint8_t>(((v >> 15) & 0x7F) | 0x80);
            b[2] = static_cast<std::uint8_t>(((v >> 8) & 0x7F) | 0x80);
            b[3] = static_cast<std::uint8_t>(v & 0xFF);
        }
    }

private:
    static void big_endian(std::uint8_t* to, std::uint64_t v, int n) {
        if constexpr (std::endian::native == std::endian::little) {
            if (n == 8) {
                v = __builtin_bswap64(v);
                std::memcpy(to, &v, 8);
                return;
            }
        }
        for (int i = 0; i < n; ++i) to[i] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
    }
    /// Room for the next `n` bytes, counted as written.
    [[gnu::always_inline]] std::uint8_t* grow(std::size_t n) {
        if (out_.size() - used_ < n) [[unlikely]]
            room(used_ + n);
        std::uint8_t* at = out_.data() + used_;
        used_ += n;
        return at;
    }
    /// Makes the buffer at least `size` long. Its capacity doubles, but only a page past what
    /// is needed is cleared at a time, so that no more memory is touched than is written. The
    /// first room is as much as the thread's last output took: answers like the last one are
    /// then written into one block, not into ever larger ones that the heap gets back in turn.
    [[gnu::noinline]] void room(std::size_t size) {
        if (size > out_.capacity()) {
            std::size_t first = out_.capacity() == 0 ? lastSize() : 0;
            out_.reserve(std::max({out_.capacity() * 2, size, kAhead, first}));
        }
        out_.resize(std::min(out_.capacity(), size + kAhead));
    }
    /// The size of the last output written on this thread, as far as kFirstRoomAtMost.
    static std::size_t& lastSize() {
        thread_local std::size_t size = 0;
        return size;
    }

    static constexpr std::size_t kAhead = 4096;
    static constexpr std::size_t kFirstRoomAtMost = 1u << 20;

    rt::Bytes out_;  ///< its first used_ bytes are written; the rest is room
    std::size_t used_ = 0;
};

}  // namespace amf
