#pragma once
// The server gateway: every call to the game server goes out here, and every answer is
// stored in Globe.self.amf_obj, told to the call's own handler and announced to all attached
// handlers. A failure reaches the failed call's own handler alone.

#include <functional>
#include <map>
#include <string>

#include "amf/remoting.hpp"
#include "runtime/event.hpp"
#include "runtime/http_client.hpp"
#include "runtime/value.hpp"

class Amfcall : public rt::EventDispatcher {
public:
    static inline const std::string AMF_RESPONSE = "amfresponse";
    /// What the status line says when a call got no answer (refused connection, time-out).
    static inline const std::string kServerDownNotice = "Can't reach the game server";

    /// Where calls go and how long one may take before it counts as failed.
    struct Binding {
        std::string gateway;
        long timeoutMs = 15000;
    };
    /// The binding every gateway takes at creation (set by start-up before the session record exists).
    static void setDefaultBinding(Binding b);

    /// How one call ended, told to that call alone: its answer, or nullptr when it brought none
    /// (no connection, a time-out, a fault, an unreadable reply).
    using Reply = std::function<void(const rt::Record* answer)>;

    Amfcall();
    const Binding& binding() const { return binding_; }

    /// Sends one call: the blocking overlay goes up. An answer is stored in Globe.self.amf_obj,
    /// told to `reply` and then announced through AMF_RESPONSE. A failure hides the overlay and
    /// reaches `reply` alone, with nullptr; nothing is announced. Only a call that got no reply
    /// at all (no connection, a time-out, an HTTP error) puts kServerDownNotice on the status
    /// line; a fault or an unreadable reply is logged. With `overlay` false the call runs
    /// unseen: no overlay goes up, and play goes on meanwhile.
    void functioncall(const std::string& path, const rt::Record& record, Reply reply = {}, bool overlay = true);
    /// Whether a call to `path` is still waiting for its answer (or its failure).
    bool pending(const std::string& path) const;

private:
    struct InFlight {
        std::string path;
        Reply reply;
        bool overlay = true;
    };
    void onReply(const rt::HttpResponse& r, unsigned id);
    /// The answer record of a reply, or nullptr (logged) when the call brought none.
    const rt::Record* answerOf(const rt::HttpResponse& r, const std::string& path, amf::Packet& packet);
    Binding binding_;
    unsigned next_ = 0;
    std::map<unsigned, InFlight> inFlight_;
};
