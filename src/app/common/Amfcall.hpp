#pragma once
// The server gateway: every call to the game server goes out here, and every answer is
// stored in Globe.self.amf_obj and announced to all attached handlers.

#include <set>
#include <string>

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

    Amfcall();
    const Binding& binding() const { return binding_; }

    /// Sends one call: the blocking overlay goes up, and the answer comes later through
    /// AMF_RESPONSE. A failure hides the overlay, tells the player on the status line and
    /// raises no event.
    void functioncall(const std::string& path, const rt::Record& record);
    /// Whether a call to `path` is still waiting for its answer (or its failure).
    bool pending(const std::string& path) const { return inFlight_.count(path) > 0; }

private:
    void onReply(const rt::HttpResponse& r, const std::string& path);
    Binding binding_;
    unsigned next_ = 0;
    std::multiset<std::string> inFlight_;
};
