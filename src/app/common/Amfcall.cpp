/*
 * Sends calls to the game server's gateway as AMF packets over HTTP and hands each answer back.
 * functioncall files the call under a fresh id and posts it; onReply looks the id up, has answerOf
 * unpack the result, stores it in Globe's amf_obj, and then runs the call's own handler and the
 * AMF_RESPONSE listeners. A failed call reaches only its own handler, as a null record.
 */
#include "common/Amfcall.hpp"

#include <algorithm>

#include "amf/remoting.hpp"
#include "common/Globe.hpp"
#include "common/app_runtime.hpp"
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
    // A second call made while the overlay is up leaves the spinner turning instead of jerking it
    // back to 0.
    if (rt->tweens().isTweening(spinner)) return;
    spinner->rotation = 0;
    rt::TweenTo turn;
    turn.rotation = 360;
    rt::TweenOptions o;
    o.seconds = 1;
    // Repeats without end, so hiding the overlay has to kill the tween.
    o.repeat = -1;
    rt->tweens().to(spinner->shared_from_this(), turn, o);
}
}  // namespace

void Amfcall::setDefaultBinding(Binding b) {
    default_binding() = std::move(b);
}

Amfcall::Amfcall() : binding_(default_binding()) {}

void Amfcall::functioncall(const std::string& path, const rt::Record& record, Reply reply) {
    rt::Runtime* rt = app_runtime();
    if (!rt || binding_.gateway.empty()) {
        rt::log::error("gateway call " + path + " before the gateway is ready");
        // The handler runs here before functioncall returns, so a caller must have its state ready
        // beforehand.
        if (reply) reply(nullptr);
        return;
    }
    show_overlay(true);
    // The id tells apart two calls to the same path, both in inFlight_ and as the packet's
    // response target, "/1" for the first.
    const unsigned id = ++next_;
    amf::Packet packet;
    packet.version = 3;
    packet.messages.push_back({path, "/" + std::to_string(id), rt::Value(rt::List{rt::Value(record)})});
    rt::HttpRequest req;
    req.method = "POST";
    req.url = binding_.gateway;
    req.body = amf::encode_packet(packet, amf::ObjectEncoding::Amf3);
    req.headers = {std::string("Content-Type: ") + amf::kContentType};
    req.timeout_ms = binding_.timeoutMs;
    rt::log::debugLazy([&] { return "gateway call " + path + " " + rt::log::redacted(rt::Value(record)); });
    // Filed before sending, so that pending() already counts the call and a quick reply finds its
    // entry.
    inFlight_.emplace(id, InFlight{path, std::move(reply)});
    rt->http().send(std::move(req), [this, id](const rt::HttpResponse& r) { onReply(r, id); });
}

bool Amfcall::pending(const std::string& path) const {
    return std::any_of(inFlight_.begin(), inFlight_.end(), [&](const auto& c) { return c.second.path == path; });
}

// The returned record lies inside `answer`, so the caller must keep that packet alive while it
// uses the pointer. Only a failed HTTP exchange tells the player; a refusal or an unreadable
// answer is just logged.
const rt::Record* Amfcall::answerOf(const rt::HttpResponse& r, const std::string& path, amf::Packet& answer) {
    if (!r.ok()) {
        rt::log::info("gateway call " + path +
                      " failed: " + (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error));
        write_status(kServerDownNotice, StatusFor::Player);
        return nullptr;
    }
    try {
        answer = amf::decode_packet(r.body);
    } catch (const amf::DecodeError& e) {
        rt::log::info("gateway call " + path + ": unreadable answer: " + e.what());
        return nullptr;
    }
    auto ends_with = [](const std::string& t, const char* tail) {
        // Both tails, "/onStatus" and "/onResult", are nine characters long, which is why the
        // length is fixed.
        return t.size() >= 9 && t.compare(t.size() - 9, 9, tail) == 0;
    };
    for (const auto& m : answer.messages) {
        if (ends_with(m.target, "/onStatus")) {
            rt::log::info("gateway call " + path + " refused: " + rt::to_text(m.body["faultString"]));
            return nullptr;
        }
        if (ends_with(m.target, "/onResult")) {
            if (m.body.is_record()) return &m.body.as_record();
            rt::log::info("gateway call " + path + ": the answer is not a record");
            return nullptr;
        }
    }
    rt::log::info("gateway call " + path + ": no result in the answer");
    return nullptr;
}

void Amfcall::onReply(const rt::HttpResponse& r, unsigned id) {
    show_overlay(false);
    auto it = inFlight_.find(id);
    if (it == inFlight_.end()) return;
    // Taken out of the map before any handler runs, so a handler can repeat the call and pending()
    // no longer counts this one.
    InFlight call = std::move(it->second);
    inFlight_.erase(it);
    amf::Packet packet;
    const rt::Record* answer = answerOf(r, call.path, packet);
    if (!answer) {
        if (call.reply) call.reply(nullptr);
        return;
    }
    // Copied because `packet` ends with this function, while listeners read the answer from Globe;
    // the next good answer overwrites it.
    Globe::self().amf_obj = *answer;
    // The call's own handler first, then whoever listens to every answer.
    if (call.reply) call.reply(&Globe::self().amf_obj);
    rt::Event e(AMF_RESPONSE);
    dispatchEvent(e);
}
