#pragma once
// A tiny remoting client for tests: one HTTP client (so one cookie jar) per player.

#include <string>

#include "amf/remoting.hpp"
#include "runtime/http_client.hpp"

struct AmfAnswer {
    long httpStatus = 0;
    bool fault = false;
    rt::Value body;
    const rt::Value& operator[](const std::string& k) const { return body[k]; }
    std::string message() const { return rt::to_text(body["message"]); }
};

class AmfClient {
public:
    explicit AmfClient(std::string gateway) : gateway_(std::move(gateway)) {}

    AmfAnswer call(const std::string& path, const rt::Record& record, std::uint16_t version = 3) {
        amf::Packet p;
        p.version = version;
        p.messages.push_back({path, "/1", rt::Value(rt::List{rt::Value(record)})});
        return post(amf::encode_packet(p, version == 3 ? amf::ObjectEncoding::Amf3 : amf::ObjectEncoding::Amf0));
    }

    AmfAnswer post(rt::Bytes body) {
        rt::HttpRequest req;
        req.method = "POST";
        req.url = gateway_;
        req.body = std::move(body);
        req.headers = {"Content-Type: application/x-amf"};
        if (!forwardedFor.empty()) req.headers.push_back("X-Forwarded-For: " + forwardedFor);
        AmfAnswer out;
        http_.send(req, [&](const rt::HttpResponse& r) {
            out.httpStatus = r.status;
            if (!r.ok()) return;
            amf::Packet a = amf::decode_packet(r.body);
            if (a.messages.empty()) return;
            out.fault = a.messages[0].target == "/1/onStatus";
            out.body = a.messages[0].body;
        });
        http_.pump(true);
        return out;
    }

    /// When set, sent as X-Forwarded-For (the client a trusted proxy would name).
    std::string forwardedFor;

private:
    std::string gateway_;
    rt::HttpClient http_;
};
