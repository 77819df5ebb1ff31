#pragma once
// The AMF remoting endpoint: one HTTP body in, one out, answered the way the production
// gateways behind this path answer (version-0 replies, faults as status messages at 200,
// always typed application/x-amf).

#include <functional>
#include <string>

#include "runtime/value.hpp"
#include "services.hpp"

namespace web {

struct GatewayReply {
    int status = 200;
    rt::Bytes body;
    std::string contentType = "application/x-amf";
    /// A session cookie to set (after a sign-in or registration).
    std::string sessionToken;
};

inline const char* kSessionCookie = "orvanta_session";

class Gateway {
public:
    /// Told each call answered, with its request and answer (tests and scripted plays).
    using Answered = std::function<void(const std::string& call, const rt::Record& request, const rt::Value& answer)>;
    explicit Gateway(GameServices& services, Answered answered = {})
        : services_(services), answered_(std::move(answered)) {}
    /// `cookies`: the request's Cookie header; `address`: the client's network address.
    GatewayReply handle(const rt::Bytes& body, const std::string& cookies, const std::string& address);

private:
    GameServices& services_;
    Answered answered_;
};

/// The value of cookie `name` in a Cookie header, or "".
std::string cookie_value(const std::string& header, const std::string& name);

}  // namespace web
