// Behind a TLS-terminating proxy the session cookie is marked Secure, so a browser never sends
// it over plain HTTP; served directly over plain HTTP it is not (it would never come back).
#include <gtest/gtest.h>

#include "amf/remoting.hpp"
#include "support/raw_http.hpp"
#include "support/temp_dir.hpp"
#include "support/web_fixture.hpp"

namespace {

/// The Set-Cookie header of a registration's answer.
std::string session_cookie_of_a_sign_up(bool secure) {
    TempDir dir;
    auto config = test_web_config(dir.path());
    config.secureCookie = secure;
    auto server = start_web_host(config);
    amf::Packet p;
    p.version = 3;
    p.messages.push_back({"palvena/palvena_registration/user_registration", "/1",
                          rt::Value(rt::List{rt::Value(rt::Record{{"userName", "ann"}, {"pass", "pw"}, {"type", "email"}})})});
    rt::Bytes body = amf::encode_packet(p, amf::ObjectEncoding::Amf3);
    RawConnection c(server->port());
    c.send(std::string("POST ") + web::kGatewayPath + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-amf\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body.begin(), body.end()));
    std::string answer = c.readResponse();
    auto at = answer.find("Set-Cookie: ");
    return at == std::string::npos ? "" : answer.substr(at, answer.find("\r\n", at) - at);
}

TEST(SecureCookie, MarkedSecureOnlyWhenThePublicAddressIsHttps) {
    std::string behind_tls = session_cookie_of_a_sign_up(true), plain = session_cookie_of_a_sign_up(false);
    ASSERT_NE(behind_tls.find("orvanta_session="), std::string::npos) << behind_tls;
    EXPECT_NE(behind_tls.find("; HttpOnly; SameSite=Strict; Secure"), std::string::npos) << behind_tls;
    ASSERT_NE(plain.find("orvanta_session="), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Secure"), std::string::npos) << plain;
}

}  // namespace
