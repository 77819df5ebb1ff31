// libFuzzer target: the decoders take outside input and must never read out of bounds,
// recurse without limit or allocate by an unchecked length. Anything they accept must also
// encode again.

#include <cstddef>
#include <cstdint>

#include "amf/remoting.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rt::Bytes b(data, data + size);
    try {
        amf::Packet p = amf::decode_packet(b);
        amf::encode_packet(p, amf::ObjectEncoding::Amf3);
    } catch (const amf::DecodeError&) {
    } catch (const std::length_error&) {
    }
    try {
        rt::Value v = amf::decode_amf3(b);
        amf::encode_amf3(v);
    } catch (const amf::DecodeError&) {
    }
    try {
        rt::Value v = amf::decode_amf0(b);
        amf::encode_amf0(v);
    } catch (const amf::DecodeError&) {
    } catch (const std::length_error&) {
    }
    return 0;
}
