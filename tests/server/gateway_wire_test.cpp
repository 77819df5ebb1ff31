// What the gateway's answers look like on the wire, whatever the request claims about itself.
#include <gtest/gtest.h>

#include "support/raw_http.hpp"
#include "support/web_fixture.hpp"

namespace {

// One request's claims about itself (header version, body encoding and Content-Type), set apart
// from each other so that they can disagree. amf3Answer tells which number form the reply must
// carry.
struct WireCase {
    const char* name;
    std::uint16_t headerVersion;
    amf::ObjectEncoding bodyEncoding;
    const char* contentType;
    bool amf3Answer;
};

/// Registers a player in one raw request; gives the answer's Content-Type and its number
/// of coins as decoded.
std::pair<std::string, rt::Value> register_raw(int port, const WireCase& c, const std::string& name) {
    amf::Packet p;
    p.version = c.headerVersion;
    p.messages.push_back({"palvena/palvena_registration/user_registration", "/1",
                          rt::Value(rt::List{rt::Value(rt::Record{{"userName", name}, {"pass", "x"}, {"type", "email"}})})});
    rt::Bytes body = amf::encode_packet(p, c.bodyEncoding);
    RawConnection raw(port);
    raw.send("POST " + std::string(web::kGatewayPath) + " HTTP/1.1\r\nHost: t\r\nContent-Type: " + c.contentType +
             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body.begin(), body.end()));
    std::string answer = raw.readResponse();
    auto end = answer.find("\r\n\r\n");
    // With no end of headers the pair is empty, and the caller's check of the type fails.
    if (end == std::string::npos) return {};
    std::string head = answer.substr(0, end);
    auto at = head.find("Content-Type: ");
    // 14 is the length of "Content-Type: ". If this is the last header, head holds no line end
    // after it; find gives npos and substr stops at the end of head.
    std::string type = at == std::string::npos ? "" : head.substr(at + 14, head.find("\r\n", at) - at - 14);
    std::string bytes = answer.substr(end + 4);
    amf::Packet reply = amf::decode_packet(rt::Bytes(bytes.begin(), bytes.end()));
    return {type, reply.messages.at(0).body["total_coins"]};
}

TEST(GatewayWire, TheAnswerIsAlwaysAmfAndSpeaksTheEncodingTheBodyUsed) {
    const WireCase cases[] = {
        {"version 3, AMF3 body", 3, amf::ObjectEncoding::Amf3, "application/x-amf", true},
        {"version 0, AMF0 body", 0, amf::ObjectEncoding::Amf0, "application/x-amf", false},
        {"version 0 header, body switched to AMF3", 0, amf::ObjectEncoding::Amf3, "application/x-amf", true},
        {"a page type claimed", 3, amf::ObjectEncoding::Amf3, "text/html", true},
        {"a page type claimed, AMF0", 0, amf::ObjectEncoding::Amf0, "text/html; charset=utf-8", false},
    };
    TempDir dir;
    auto server = start_web_host(dir.path());
    int n = 0;
    for (const auto& c : cases) {
        // A fresh name per case, wire0 to wire4, keeps a later registration on the shared server
        // from meeting a taken name.
        auto [type, coins] = register_raw(server->port(), c, "wire" + std::to_string(n++));
        EXPECT_EQ(type, "application/x-amf") << c.name;
        // Equality has to hold for 5000 as integer or double, so the number's form is checked
        // apart, below.
        EXPECT_EQ(coins, rt::Value(5000)) << c.name;
        // AMF0 has only doubles; AMF3 writes whole numbers as integers.
        EXPECT_EQ(coins.is_double(), !c.amf3Answer) << c.name;
    }
}

}  // namespace
