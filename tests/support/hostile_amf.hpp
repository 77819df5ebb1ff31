#pragma once
// Small requests that stand for huge or deep values through AMF3 references.

#include "amf/remoting.hpp"

namespace hostile {

inline void u29(rt::Bytes& out, std::uint32_t v) {
    amf::Writer w;
    w.u29(v);
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
}

/// An AMF3 list of `n` records, each holding a reference to the one before it: a chain `n`
/// deep once the references are followed, in about 4 bytes a link.
inline rt::Bytes chained_references(std::uint32_t n) {
    rt::Bytes b{0x09};
    u29(b, (n << 1) | 1);
    b.push_back(0x01);
    // The first record declares dynamic traits (traits 0) and the key "p" (string 0).
    b.insert(b.end(), {0x0A, 0x0B, 0x01, 0x03, 'p', 0x01, 0x01});
    for (std::uint32_t k = 1; k < n; ++k) {
        b.insert(b.end(), {0x0A, 0x01, 0x00, 0x0A});  // traits 0; key "p"; a record...
        u29(b, k << 1);                               // ...that is object k (the previous record)
        b.push_back(0x01);
    }
    return b;
}

/// An AMF3 list of `levels` + 1 lists, each holding the one before it twice: 2^levels leaves
/// once the references are followed, in about 6 bytes a level.
inline rt::Bytes doubled_references(std::uint32_t levels) {
    rt::Bytes b{0x09};
    u29(b, ((levels + 1) << 1) | 1);
    b.insert(b.end(), {0x01, 0x09, 0x01, 0x01});  // object 1: the empty list
    for (std::uint32_t k = 1; k <= levels; ++k) {
        b.insert(b.end(), {0x09, 0x05, 0x01, 0x09});
        u29(b, k << 1);
        b.push_back(0x09);
        u29(b, k << 1);
    }
    return b;
}

/// A remoting packet of `messages` calls to `target`, each with `argument` (AMF3) as its one
/// argument.
inline rt::Bytes packet(const std::string& target, const rt::Bytes& argument, std::uint16_t messages = 1) {
    amf::Writer w;
    w.u16(3);
    w.u16(0);
    w.u16(messages);
    for (std::uint16_t i = 0; i < messages; ++i) {
        w.u16(static_cast<std::uint16_t>(target.size()));
        w.raw(target);
        std::string response = "/" + std::to_string(i + 1);
        w.u16(static_cast<std::uint16_t>(response.size()));
        w.raw(response);
        w.u32(static_cast<std::uint32_t>(argument.size() + 6));
        w.u8(0x0A);  // strict array of one argument
        w.u32(1);
        w.u8(0x11);  // switch to AMF3
        w.raw(argument);
    }
    return std::move(w.bytes());
}

}  // namespace hostile
