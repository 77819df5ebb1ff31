#pragma once
// AMF remoting packets: what a gateway call and its answer look like on the wire.

#include <string>
#include <vector>

#include "amf/amf0.hpp"

namespace amf {

struct Header {
    std::string name;
    bool mustUnderstand = false;
    rt::Value value;
};

struct Message {
    std::string target;    ///< a service path on the way in; "/N/onResult" or "/N/onStatus" on the way back
    std::string response;  ///< "/N" on the way in; "null" on the way back
    rt::Value body;
    bool amf3 = false;  ///< on the way in: the body switched to AMF3 somewhere
};

struct Packet {
    std::uint16_t version = 3;
    std::vector<Header> headers;
    std::vector<Message> messages;
};

/// A packet carries a few calls: a client batching more is refused rather than served.
inline constexpr std::uint16_t kMaxMessages = 10;
inline constexpr std::uint16_t kMaxHeaders = 10;

/// With Amf3, each body (and each item of a body that is a list, as call arguments are) goes
/// behind the 0x11 switch; one AMF3 context serves a whole body.
rt::Bytes encode_packet(const Packet& p, ObjectEncoding encoding);
/// Reads a packet; a body length of 0xFFFFFFFF means "unknown" and is read from the stream.
Packet decode_packet(const rt::Bytes& bytes);

inline const char* kContentType = "application/x-amf";

}  // namespace amf
