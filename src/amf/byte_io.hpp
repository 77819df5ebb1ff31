#pragma once
// Bounds-checked big-endian reading and writing for the AMF codecs.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "runtime/value.hpp"

namespace amf {

/// Malformed or hostile input: the decoder stops with this, never reading out of bounds.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    explicit Reader(const rt::Bytes& b) : Reader(b.data(), b.size()) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    bool atEnd() const { return p_ == end_; }
    /// Fails unless `n` more bytes are there (guards every length taken from the input).
    void need(std::size_t n) const {
        if (n > remaining())
            throw DecodeError("truncated input: need " + std::to_string(n) + " bytes, have " +
                              std::to_string(remaining()));
    }
    std::uint8_t u8() {
        need(1);
        return *p_++;
    }
    std::uint16_t u16() {
        need(2);
        std::uint16_t v = static_cast<std::uint16_t>((p_[0] << 8) | p_[1]);
        p_ += 2;
        return v;
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v =
            (std::uint32_t(p_[0]) << 24) | (std::uint32_t(p_[1]) << 16) | (std::uint32_t(p_[2]) << 8) | p_[3];
        p_ += 4;
        return v;
    }
    double f64() {
        need(8);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | p_[i];
        p_ += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::string str(std::size_t n) {
        need(n);
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    rt::Bytes bytes(std::size_t n) {
        need(n);
        rt::Bytes b(p_, p_ + n);
        p_ += n;
        return b;
    }
    /// AMF3's variable-length 29-bit unsigned integer.
    std::uint32_t u29() {
        std::uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            std::uint8_t b = u8();
            if (!(b & 0x80)) return (v << 7) | b;
            v = (v << 7) | (b & 0x7F);
        }
        return (v << 8) | u8();
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

class Writer {
public:
    rt::Bytes& bytes() { return out_; }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) u8(static_cast<std::uint8_t>(v >> s));
    }
    void f64(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        for (int s = 56; s >= 0; s -= 8) u8(static_cast<std::uint8_t>(bits >> s));
    }
    void raw(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void raw(const rt::Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    /// Writes 0..0x1FFFFFFF as AMF3's U29.
    void u29(std::uint32_t v) {
        v &= 0x1FFFFFFF;
        if (v < 0x80) {
            u8(static_cast<std::uint8_t>(v));
        } else if (v < 0x4000) {
            u8(static_cast<std::uint8_t>((v >> 7) | 0x80));
            u8(static_cast<std::uint8_t>(v & 0x7F));
        } else if (v < 0x200000) {
            u8(static_cast<std::uint8_t>((v >> 14) | 0x80));
            u8(static_cast<std::uint8_t>(((v >> 7) & 0x7F) | 0x80));
            u8(static_cast<std::uint8_t>(v & 0x7F));
        } else {
            u8(static_cast<std::uint8_t>((v >> 22) | 0x80));
            u8(static_cast<std::uint8_t>(((v >> 15) & 0x7F) | 0x80));
            u8(static_cast<std::uint8_t>(((v >> 8) & 0x7F) | 0x80));
            u8(static_cast<std::uint8_t>(v & 0xFF));
        }
    }

private:
    rt::Bytes out_;
};

}  // namespace amf
