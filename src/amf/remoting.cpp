/*
 * Turns a Packet into remoting bytes and back, in one order both ways: version, counted headers,
 * counted messages, each value behind a four-byte length. Encoding appends to one Writer and fills
 * in each length after its body. Decoding moves one Reader forward, charges every body to one
 * budget and refuses excessive counts before reading their entries.
 */
#include "amf/remoting.hpp"

namespace amf {

namespace {
// The length goes out in 16 bits, so more than 65535 bytes throws before the cast could wrap it.
void utf8(Writer& w, const std::string& s) {
    if (s.size() > 0xFFFF) throw std::length_error("name too long for a remoting packet");
    w.u16(static_cast<std::uint16_t>(s.size()));
    w.raw(s);
}

void body(Writer& w, const rt::Value& v, ObjectEncoding encoding) {
    if (encoding == ObjectEncoding::Amf0) {
        Amf0Writer(w).value(v);
        return;
    }
    Amf3Writer amf3(w);
    if (v.is_list()) {
        w.u8(0x0A);
        w.u32(static_cast<std::uint32_t>(v.as_list().size()));
        for (const auto& item : v.as_list()) {
            w.u8(0x11);
            amf3.value(item);
        }
    } else {
        w.u8(0x11);
        amf3.value(v);
    }
}

/// A body written in place after its length, which is filled in once the body is there.
void sized_body(Writer& w, const rt::Value& v, ObjectEncoding encoding) {
    std::size_t at = w.size();
    w.u32(0);
    body(w, v, encoding);
    // The 4 taken off is the length field itself: a 5-byte body whose field begins at offset 20
    // leaves size 29, and 29 - 20 - 4 gives 5.
    w.patchU32(at, static_cast<std::uint32_t>(w.size() - at - 4));
}

rt::Value read_body(Reader& in, DecodeBudget& budget, bool* amf3 = nullptr) {
    auto read = [amf3, &budget](Reader& from) {
        Amf0Reader r(from, budget);
        rt::Value v = r.value();
        if (amf3) *amf3 = r.switchedToAmf3();
        return v;
    };
    std::uint32_t length = in.u32();
    if (length == 0xFFFFFFFF) return read(in);
    // The packet's reader moves past the whole declared length even where the value ends sooner,
    // so the next entry starts in the right place.
    Reader sub = in.part(length);  // read in place, not copied out
    return read(sub);
}
}  // namespace

rt::Bytes encode_packet(const Packet& p, ObjectEncoding encoding) {
    Writer w;
    w.u16(p.version);
    w.u16(static_cast<std::uint16_t>(p.headers.size()));
    for (const auto& h : p.headers) {
        utf8(w, h.name);
        w.u8(h.mustUnderstand ? 1 : 0);
        sized_body(w, h.value, ObjectEncoding::Amf0);
    }
    w.u16(static_cast<std::uint16_t>(p.messages.size()));
    for (const auto& m : p.messages) {
        utf8(w, m.target);
        utf8(w, m.response);
        sized_body(w, m.body, encoding);
    }
    // bytes() returns a reference to the writer's buffer, so without the move the packet would be
    // copied.
    return std::move(w.bytes());
}

Packet decode_packet(const rt::Bytes& bytes) {
    Reader in(bytes);
    DecodeBudget budget;  // one for the whole packet: many bodies add up like one
    Packet p;
    p.version = in.u16();
    std::uint16_t headers = in.u16();
    if (headers > kMaxHeaders) throw DecodeError("more than " + std::to_string(kMaxHeaders) + " headers");
    in.need(static_cast<std::size_t>(headers) * 7);  // the smallest header takes 7 bytes and more
    for (std::uint16_t i = 0; i < headers; ++i) {
        Header h;
        h.name = in.str(in.u16());
        h.mustUnderstand = in.u8() != 0;
        h.value = read_body(in, budget);
        p.headers.push_back(std::move(h));
    }
    std::uint16_t messages = in.u16();
    if (messages > kMaxMessages) throw DecodeError("more than " + std::to_string(kMaxMessages) + " messages");
    // Two text lengths of 2 bytes and a body length of 4 make 8, so ten messages need at least 80
    // bytes left.
    in.need(static_cast<std::size_t>(messages) * 8);
    for (std::uint16_t i = 0; i < messages; ++i) {
        Message m;
        m.target = in.str(in.u16());
        m.response = in.str(in.u16());
        m.body = read_body(in, budget, &m.amf3);
        p.messages.push_back(std::move(m));
    }
    return p;
}

}  // namespace amf
