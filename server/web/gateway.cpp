#include "gateway.hpp"

#include <chrono>

#include "amf/remoting.hpp"
#include "runtime/log.hpp"
#include "web_metrics.hpp"

namespace web {

std::string cookie_value(const std::string& header, const std::string& name) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        std::string part = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::size_t b = part.find_first_not_of(' ');
        if (b != std::string::npos) part = part.substr(b);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

GatewayReply Gateway::handle(const rt::Bytes& body, const std::string& cookies, const std::string& address) {
    GatewayReply reply;
    amf::Packet request;
    try {
        request = amf::decode_packet(body);
    } catch (const amf::DecodeError& e) {
        services_.logRefusal(std::string("gateway: malformed request: ") + e.what());
        reply.status = 400;
        reply.contentType = "text/plain";
        std::string msg = std::string("malformed AMF: ") + e.what();
        reply.body.assign(msg.begin(), msg.end());
        return reply;
    }
    Caller caller;
    caller.address = address;
    caller.sessionToken = cookie_value(cookies, kSessionCookie);
    if (auto s = services_.session(caller.sessionToken)) {
        caller.playerId = s->first;
        caller.playerName = s->second;
    }
    amf::Packet answer;
    answer.version = 0;
    for (const auto& m : request.messages) {
        std::string target = m.target;
        for (auto& ch : target)
            if (ch == '.') ch = '/';
        auto slash = target.rfind('/');
        std::string service = slash == std::string::npos ? std::string() : target.substr(0, slash);
        std::string method = slash == std::string::npos ? target : target.substr(slash + 1);
        amf::Message out;
        out.response = "null";
        const auto began = std::chrono::steady_clock::now();
        const std::string label = services_.serves(service + "/" + method) ? service + "/" + method : "unknown";
        const char* outcome = "ok";
        try {
            if (!m.body.is_list()) throw Fault("BadRequest", "the body must be a list of arguments");
            const auto& args = m.body.as_list();
            if (args.empty() || !args[0].is_record()) throw Fault("BadRequest", "the first argument must be a record");
            rt::log::debugLazy([&] { return "gateway: " + target + " " + rt::log::redacted(args[0]); });
            rt::Record result = services_.call(service, method, args[0].as_record(), caller);
            out.target = m.response + "/onResult";
            out.body = rt::Value(std::move(result));
            if (answered_) answered_(service + "/" + method, args[0].as_record(), out.body);
        } catch (const Fault& f) {
            outcome = "fault";
            services_.logRefusal(rt::log::event("call_refused", {{"call", label}, {"fault", f.code}, {"why", f.what()}}));
            out.target = m.response + "/onStatus";
            out.body = rt::Value(rt::Record{{"faultCode", f.code}, {"faultString", f.what()}, {"faultDetail", ""}});
        } catch (const std::exception& e) {
            outcome = "error";
            rt::log::error(rt::log::event("call_failed", {{"call", label}, {"why", e.what()}}));
            out.target = m.response + "/onStatus";
            out.body = rt::Value(rt::Record{
                {"faultCode", "ServerError"}, {"faultString", "the server could not answer"}, {"faultDetail", ""}});
        }
        metrics::call(label, outcome,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        answer.messages.push_back(std::move(out));
    }
    reply.sessionToken = caller.openedToken;
    // Some clients always write version 0 in the header yet switch their bodies to AMF3; they
    // read AMF3 answers.
    bool amf3 = request.version == 3;
    for (const auto& m : request.messages) amf3 = amf3 || m.amf3;
    reply.body = amf::encode_packet(answer, amf3 ? amf::ObjectEncoding::Amf3 : amf::ObjectEncoding::Amf0);
    return reply;
}

}  // namespace web
