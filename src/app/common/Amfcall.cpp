#include "common/Amfcall.hpp"

#include "amf/remoting.hpp"
#include "common/Globe.hpp"
#include "common/status_line.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace {
Amfcall::Binding& default_binding() {
    static Amfcall::Binding b;
    return b;
}

/// The blocking overlay, with its spinner turning while it is up (a call is under way).
void show_overlay(bool on) {
    rt::Clip* root = Globe::self().realStage;
    rt::Element* block = root ? root->getChildByName("block_mc") : nullptr;
    if (!block) return;
    block->visible = on;
    rt::Element* spinner = block->findDescendant("spinner_mc");
    rt::Runtime* rt = root->runtime();
    if (!spinner || !rt) return;
    if (!on) {
        rt->tweens().killTweensOf(spinner);
        return;
    }
    if (rt->tweens().isTweening(spinner)) return;
    spinner->rotation = 0;
    rt::TweenTo turn;
    turn.rotation = 360;
    rt::TweenOptions o;
    o.seconds = 1;
    o.repeat = -1;
    rt->tweens().to(spinner->shared_from_this(), turn, o);
}
}  // namespace

void Amfcall::setDefaultBinding(Binding b) {
    default_binding() = std::move(b);
}

Amfcall::Amfcall() : binding_(default_binding()) {}

void Amfcall::functioncall(const std::string& path, const rt::Record& record) {
    rt::Clip* root = Globe::self().realStage;
    rt::Runtime* rt = root ? root->runtime() : nullptr;
    if (!rt || binding_.gateway.empty()) {
        rt::log::error("gateway call " + path + " before the gateway is ready");
        failed();
        return;
    }
    show_overlay(true);
    amf::Packet packet;
    packet.version = 3;
    packet.messages.push_back({path, "/" + std::to_string(++next_), rt::Value(rt::List{rt::Value(record)})});
    rt::HttpRequest req;
    req.method = "POST";
    req.url = binding_.gateway;
    req.body = amf::encode_packet(packet, amf::ObjectEncoding::Amf3);
    req.headers = {std::string("Content-Type: ") + amf::kContentType};
    req.timeout_ms = binding_.timeoutMs;
    rt::log::debugLazy([&] { return "gateway call " + path + " " + rt::log::redacted(rt::Value(record)); });
    inFlight_.insert(path);
    rt->http().send(std::move(req), [this, path](const rt::HttpResponse& r) { onReply(r, path); });
}

void Amfcall::onReply(const rt::HttpResponse& r, const std::string& path) {
    show_overlay(false);
    if (auto it = inFlight_.find(path); it != inFlight_.end()) inFlight_.erase(it);
    if (!r.ok()) {
        rt::log::info("gateway call " + path +
                      " failed: " + (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error));
        write_status(kServerDownNotice, StatusFor::Player);
        failed();
        return;
    }
    amf::Packet answer;
    try {
        answer = amf::decode_packet(r.body);
    } catch (const amf::DecodeError& e) {
        rt::log::info("gateway call " + path + ": unreadable answer: " + e.what());
        failed();
        return;
    }
    for (const auto& m : answer.messages) {
        if (m.target.size() >= 9 && m.target.compare(m.target.size() - 9, 9, "/onStatus") == 0) {
            rt::log::info("gateway call " + path + " refused: " + rt::to_text(m.body["faultString"]));
            failed();
            return;
        }
        if (m.target.size() >= 9 && m.target.compare(m.target.size() - 9, 9, "/onResult") == 0) {
            if (!m.body.is_record()) {
                rt::log::info("gateway call " + path + ": the answer is not a record");
                failed();
                return;
            }
            Globe::self().amf_obj = m.body.as_record();
            rt::Event e(AMF_RESPONSE);
            dispatchEvent(e);
            return;
        }
    }
    rt::log::info("gateway call " + path + ": no result in the answer");
    failed();
}

void Amfcall::failed() {
    rt::Event e(AMF_FAILED);
    dispatchEvent(e);
}
