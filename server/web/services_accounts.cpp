// Accounts and sessions: sign-in, registration, social sign-in.
#include "rules.hpp"
#include "service_fields.hpp"
#include "services.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

void GameServices::openSession(std::int64_t player, const std::string& name, Caller& c) {
    std::string token = new_token();
    db_.exec("DELETE FROM sessions WHERE expires_at < ?", {now()});
    db_.exec("INSERT INTO sessions (token_hash, player_id, expires_at) VALUES (?, ?, ?)",
             {token_digest(token), player, now() + options_.sessionSeconds});
    c.openedToken = token;
    c.playerId = player;
    c.playerName = name;
}

std::optional<std::pair<std::int64_t, std::string>> GameServices::session(const std::string& token) {
    if (token.empty()) return std::nullopt;
    auto rows = db_.query(
        "SELECT p.id, p.name FROM sessions s JOIN players p ON p.id = s.player_id "
        "WHERE s.token_hash = ? AND s.expires_at >= ?",
        {token_digest(token), now()});
    if (rows.empty()) return std::nullopt;
    return std::make_pair(rows[0].integer(0), rows[0].text(1));
}

Record GameServices::login(const Record& in, Caller& c) {
    std::string name = text(in, "userName"), pass = text(in, "pass");
    Record wrong = message("Incorrect user name or password");
    if (name.empty() || pass.empty()) return wrong;
    auto found = findPlayer("name = ?", {name});
    // The slow hash check runs outside the transaction so other players are not held up.
    if (!found || !verify_password(found->passHash, pass)) return wrong;
    Record answer;
    db_.transaction([&] {
        auto p = findPlayer("id = ?", {found->id});
        std::int64_t promo = 0;
        if (p->promoGiven == 0) {
            promo = rules::kWelcomePromoCoins;
            moveCoins(p->id, promo, "welcome promo", "");
            db_.exec("UPDATE players SET promo_given = 1 WHERE id = ?", {p->id});
            p = findPlayer("id = ?", {p->id});
        }
        openSession(p->id, p->name, c);
        answer = figures(*p, "reqXp", true);
        answer.set("message", "User name and password correct");
        answer.set("userName", p->name);
        answer.set("promo_coins", number(promo));
    });
    return answer;
}

Record GameServices::registration(const Record& in, Caller& c) {
    std::string type = text(in, "type"), name = text(in, "userName");
    if (type == "email") {
        std::string pass = text(in, "pass");
        if (name.empty() || pass.empty()) throw Fault("BadRequest", "userName and pass are needed");
        if (name.size() > 64) throw Fault("BadRequest", "userName is too long");
        std::string hash = hash_password(pass, options_.hashCost);
        Record answer = message("UserName already Exists");
        db_.transaction([&] {
            if (findPlayer("name = ?", {name})) return;
            std::int64_t id = createPlayer(name, hash, {});
            auto p = findPlayer("id = ?", {id});
            openSession(id, name, c);
            answer = figures(*p, "req_xp", false);
            answer.set("message", "Successfully inserted");
        });
        return answer;
    }
    if (type == "fb") {
        std::string fb_id = text(in, "fb_id");
        if (fb_id.empty() || name.empty()) throw Fault("BadRequest", "fb_id and userName are needed");
        if (!verify_social_token(options_.socialKey, text(in, "access_token"), fb_id, now()))
            throw Fault("Forbidden", "the social sign-in could not be verified");
        Record answer;
        db_.transaction([&] {
            auto p = findPlayer("fb_id = ?", {fb_id});
            if (!p) {
                // The player's name is the key of every request: a taken one gets the id's tail.
                std::string unique = name;
                if (findPlayer("name = ?", {unique}))
                    unique = name + " " + fb_id.substr(fb_id.size() > 4 ? fb_id.size() - 4 : 0);
                if (findPlayer("name = ?", {unique})) unique = name + " " + fb_id;
                std::int64_t id = createPlayer(unique, "", in);
                p = findPlayer("id = ?", {id});
            } else {
                // The automatic sign-in carries no gender: what a request leaves out stays stored.
                auto carried = [&in](const char* key) -> Param {
                    if (in.get(key).is_nullish()) return nullptr;
                    return text(in, key);
                };
                db_.exec("UPDATE players SET avatar = COALESCE(?, avatar), email = COALESCE(?, email), "
                         "gender = COALESCE(?, gender) WHERE id = ?",
                         {carried("avatar"), carried("email"), carried("gender"), p->id});
            }
            openSession(p->id, p->name, c);
            answer = figures(*p, "req_Xp", false);
            answer.set("message", "Successfully Logged In");
            answer.set("userName", p->name);
        });
        return answer;
    }
    throw Fault("BadRequest", "unknown registration type");
}

}  // namespace web
