#include "script_session.hpp"

#include <memory>

#include "amf/remoting.hpp"
#include "common/Globe.hpp"
#include "runtime/http_client.hpp"
#include "web_server.hpp"

namespace {

/// A call of the leaderboard (read-only, and refused without the named player's session).
std::optional<std::string> call_with(const std::vector<std::string>& cookies, const std::string& gateway,
                                     const std::string& player, bool& refused) {
    amf::Packet p;
    p.version = 3;
    p.messages.push_back({"palvena/palvena_leaderBoard/leaderBoard", "/1",
                          rt::Value(rt::List{rt::Value(rt::Record{{"userName", player}})})});
    rt::HttpRequest req;
    req.method = "POST";
    req.url = gateway;
    req.body = amf::encode_packet(p, amf::ObjectEncoding::Amf3);
    req.headers = {"Content-Type: application/x-amf"};
    std::string jar;
    for (const auto& c : cookies) jar += (jar.empty() ? "" : "; ") + c;
    if (!jar.empty()) req.headers.push_back("Cookie: " + jar);
    rt::HttpClient http;  // a jar of its own: only the copied cookie goes along
    std::optional<std::string> error;
    http.send(req, [&](const rt::HttpResponse& r) {
        if (!r.ok()) {
            error = "the web host did not answer the session call (" + (r.error.empty() ? std::to_string(r.status) : r.error) + ")";
            return;
        }
        amf::Packet a = amf::decode_packet(r.body);
        if (a.messages.empty()) {
            error = "the web host's answer to the session call is empty";
            return;
        }
        refused = a.messages[0].target == "/1/onStatus";
    });
    http.pump(true);
    return error;
}

}  // namespace

void add_session_commands(rt::ScriptDriver& script, rt::Runtime& runtime) {
    auto kept = std::make_shared<std::vector<std::string>>();
    auto player = std::make_shared<std::string>();
    script.addCommand("session", [&runtime, kept, player](const std::string& what) -> std::optional<std::string> {
        if (what == "keep") {
            *kept = runtime.http().cookies();
            *player = Globe::self().userName.value_or("");
            if (kept->empty() || player->empty()) return std::string("session keep: no one is signed in");
            return std::nullopt;
        }
        const bool want_refused = what == "call refused";
        if (!want_refused && what != "call accepted")
            return "session takes keep, call accepted or call refused, not '" + what + "'";
        if (kept->empty()) return std::string("session call: no session was kept");
        bool refused = false;
        const std::string gateway = runtime.settings().get("web_host") + web::kGatewayPath;
        if (auto err = call_with(*kept, gateway, *player, refused)) return err;
        if (refused != want_refused)
            return std::string("the kept session of ") + *player + " was " + (refused ? "refused" : "accepted");
        return std::nullopt;
    });
}
