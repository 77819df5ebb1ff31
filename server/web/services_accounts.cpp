// Accounts and sessions: sign-in, registration, social sign-in.
#include "player_name.hpp"
#include "house_rules.hpp"
#include "service_fields.hpp"
#include "services.hpp"
#include "sign_in_throttle.hpp"
#include "runtime/log.hpp"
#include "social_token/social_token.hpp"
#include "web_metrics.hpp"

namespace web {

using namespace fields;
using rt::Record;
using rt::Value;

void GameServices::openSession(std::int64_t player, const std::string& name, Caller& c) {
    std::string token = storeSession(player);
    c.openedToken = token;
    c.playerId = player;
    c.playerName = name;
}

std::string GameServices::storeSession(std::int64_t player) {
    std::string token = new_token();
    // Two sign-ins of one player at once may leave one session over the bound for a while;
    // the next sign-in trims it. Nothing is paid from a session's existence.
    db_.bookkeeping([&] {
        // The oldest sessions make room, so signing in again and again cannot fill the table.
        // Oldest by the order they were opened in: many open within one second of the clock.
        db_.exec(
            "DELETE FROM sessions WHERE player_id = ? AND token_hash NOT IN "
            "(SELECT token_hash FROM sessions WHERE player_id = ? ORDER BY opened_seq DESC LIMIT ?)",
            {player, player, house::kMaxSessionsPerPlayer - 1});
        db_.exec(
            "INSERT INTO sessions (token_hash, player_id, expires_at, opened_seq) VALUES (?, ?, ?, "
            "(SELECT COALESCE(MAX(opened_seq), 0) + 1 FROM sessions WHERE player_id = ?))",
            {token_digest(token), player, now() + options_.sessionSeconds, player});
    });
    return token;
}

Record GameServices::logout(const Record& in, Caller& c) {
    requirePlayer(c, in, "userName");
    db_.bookkeeping([&] { db_.exec("DELETE FROM sessions WHERE token_hash = ?", {token_digest(c.sessionToken)}); });
    c.playerId.reset();
    c.playerName.clear();
    return message("Signed out");
}

void GameServices::purgeExpired() {
    db_.exec("DELETE FROM sessions WHERE expires_at < ?", {now()});
    throttle::forget_old(db_, now());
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

HashBudget::Seat GameServices::hashSeat(const std::string& address) {
    HashBudget::Seat seat = hashBudget_.take(address);
    if (!seat) throw Fault("Busy", "too many sign-ins from this address at once; try again in a moment");
    return seat;
}

void GameServices::hashed(HashBudget::Seat seat, const std::function<void()>& work) {
    try {
        hashPool_.run(work);
    } catch (const HashPoolFull&) {
        throw Fault("Busy", "too many sign-ins at once; try again in a moment");
    }
}

Record GameServices::login(const Record& in, Caller& c) {
    std::string pass = text(in, "pass");
    Record wrong = message("Incorrect user name or password");
    auto name = clean_name(text(in, "userName"));
    // A refusal that checked a password is bounded by the hashing; one that cost the sender
    // nothing (malformed, throttled) is logged within the refusal quota.
    enum class Cost { Nothing, AHash };
    auto refused = [&](const char* why, const char* result, Cost cost) {
        metrics::sign_in(result);
        std::string line = rt::log::event(
            "sign_in_refused", {{"name", name ? *name : std::string()}, {"address", c.address}, {"reason", why}});
        if (cost == Cost::AHash)
            rt::log::info(line);
        else
            logRefusal(line);
    };
    if (!name || pass.empty() || pass.size() > kMaxPassBytes) {
        refused("malformed", "refused", Cost::Nothing);
        return wrong;
    }
    // With the hash queue full the attempt is turned away before anything is read or counted:
    // under a crowd of retries on a small host, refusing must cost next to nothing.
    if (hashQueueFull()) {
        metrics::sign_in("busy");  // counted, not logged: a crowd would fill the log
        throw Fault("Busy", "too many sign-ins at once; try again in a moment");
    }
    // The address's place for the hash is taken before anything is counted: an attempt turned
    // away for a spent budget writes nothing.
    HashBudget::Seat seat = hashSeat(c.address);
    const throttle::Subjects subjects(name_key(*name), c.address);
    // Counted before the hash runs: simultaneous guesses meet the bound one after another would.
    std::int64_t wait = 0;
    db_.transaction([&] { wait = throttle::reserve(db_, subjects, now()); });
    if (wait > 0) {
        refused("throttled", "throttled", Cost::Nothing);
        Record answer = message("Too Many Attempts");
        answer.set("retry_after", number(wait));
        return answer;
    }
    // The exact name first: players whose names once differed only in case keep signing in.
    auto found = findPlayer("name = ?", {*name});
    if (!found) found = findPlayer("name_key = ?", {name_key(*name)});
    // An unknown name (or a social account, which has no password) is checked against a
    // dummy hash, so that it takes as long as a known one and names cannot be found by timing.
    std::string stored = found && !found->passHash.empty() ? found->passHash : dummyHash_;
    bool ok = false, stale = false;
    std::string fresh;
    try {
        hashed(std::move(seat), [&] {
            ok = verify_password(stored, pass) && stored != dummyHash_;
            stale = ok && needs_rehash(stored, options_.hashCost);
            if (stale) fresh = hash_password(pass, options_.hashCost);
        });
    } catch (const Fault&) {
        // Busy: no password was checked, so nothing was guessed. Kept counted, a crowd of honest
        // players on a loaded host would lock themselves out; the bound on guesses that were
        // checked stays (each is reserved before its hash).
        db_.transaction([&] { throttle::given_back(db_, subjects, now()); });
        throw;
    }
    if (!ok) {
        refused("wrong name or password", "refused", Cost::AHash);
        return wrong;
    }
    Record answer;
    std::pair<std::int64_t, std::string> player;
    db_.transaction([&] {
        throttle::succeeded(db_, subjects, now());
        if (stale)
            db_.exec("UPDATE players SET pass_hash = ? WHERE id = ? AND pass_hash = ?", {fresh, found->id, stored});
        auto p = findPlayer("id = ?", {found->id});
        std::int64_t promo = 0;
        if (p->promoGiven == 0) {
            promo = house::kWelcomePromoCoins;
            ledger_.credit(p->id, promo, "welcome promo", "");
            db_.exec("UPDATE players SET promo_given = 1 WHERE id = ?", {p->id});
            p = findPlayer("id = ?", {p->id});
        }
        player = {p->id, p->name};
        answer = figures(*p, "reqXp", true);
        answer.set("message", "User name and password correct");
        answer.set("userName", p->name);
        answer.set("promo_coins", number(promo));
    });
    // Outside the serialised work (see bookkeeping()). Should it fail, the caller hears an error
    // while what the sign-in did stays done (a welcome promo credited); signing in again works.
    openSession(player.first, player.second, c);
    metrics::sign_in("ok");
    return answer;
}

Record GameServices::registration(const Record& in, Caller& c) {
    std::string type = text(in, "type");
    if (type == "email") {
        std::string pass = text(in, "pass");
        auto name = clean_name(text(in, "userName"));
        if (!name) return message("Invalid User Name");
        if (pass.empty() || pass.size() > kMaxPassBytes) throw Fault("BadRequest", "pass is missing or too long");
        // A taken name is answered before any hashing: asking for one costs the server nothing.
        if (findPlayer("name_key = ?", {name_key(*name)})) return message("UserName already Exists");
        std::string hash;
        hashed(hashSeat(c.address), [&] { hash = hash_password(pass, options_.hashCost); });
        Record answer;
        std::int64_t id = 0;
        std::string token;
        db_.transaction([&] {
            // A transaction run again starts over: what its first try answered does not stand.
            answer = message("UserName already Exists");
            token.clear();
            if (findPlayer("name_key = ?", {name_key(*name)})) return;
            id = createPlayer(*name, hash, {});
            auto p = findPlayer("id = ?", {id});
            // Inside: a new account and its first session stand or fall together, or a retry
            // would be told the name is taken.
            token = storeSession(id);
            answer = figures(*p, "req_xp", false);
            answer.set("message", "Successfully inserted");
            answer.set("userName", *name);  // trimmed: the name the calls that follow must give
        });
        // Only a committed account answers with its session: a transaction that failed threw
        // past here, and the caller gets no cookie for an account that is not there.
        if (!token.empty()) {
            c.openedToken = token;
            c.playerId = id;
            c.playerName = *name;
        }
        return answer;
    }
    if (type == "fb") {
        std::string fb_id = text(in, "fb_id");
        if (fb_id.empty() || fb_id.size() > kMaxSocialIdBytes)
            throw Fault("BadRequest", "fb_id is missing or too long");
        if (options_.socialKey.empty())
            throw Fault("SocialSignInOff", "social sign-in is not set up on this server (no social key)");
        if (!social_token::verify(options_.socialKey, text(in, "access_token"), fb_id, now()))
            throw Fault("Forbidden", "the social sign-in could not be verified");
        Record profile{{"fb_id", fb_id},
                       {"email", bounded(in, "email", kMaxEmailBytes)},
                       {"avatar", bounded(in, "avatar", kMaxUrlBytes)},
                       {"gender", bounded(in, "gender", kMaxShortTextBytes)}};
        Record answer;
        std::pair<std::int64_t, std::string> player;
        db_.transaction([&] {
            auto p = findPlayer("fb_id = ?", {fb_id});
            if (!p) {
                std::int64_t id = createPlayer(uniqueSocialName(text(in, "userName"), fb_id), "", profile);
                p = findPlayer("id = ?", {id});
            } else {
                // The automatic sign-in carries no gender: what a request leaves out stays stored.
                auto carried = [&](const char* key, std::size_t max) -> Param {
                    if (in.get(key).is_nullish()) return nullptr;
                    return bounded(in, key, max);
                };
                db_.exec(
                    "UPDATE players SET avatar = COALESCE(?, avatar), email = COALESCE(?, email), "
                    "gender = COALESCE(?, gender) WHERE id = ?",
                    {carried("avatar", kMaxUrlBytes), carried("email", kMaxEmailBytes),
                     carried("gender", kMaxShortTextBytes), p->id});
            }
            player = {p->id, p->name};
            answer = figures(*p, "req_Xp", false);
            answer.set("message", "Successfully Logged In");
            answer.set("userName", p->name);
        });
        openSession(player.first, player.second, c);
        return answer;
    }
    throw Fault("BadRequest", "unknown registration type");
}

std::string GameServices::uniqueSocialName(const std::string& profile_name, const std::string& fb_id) {
    // The player's name is the key of every request: a taken one gets the id's tail, then the
    // whole id, the name cut so that both fit.
    std::string base = fit_name(profile_name);
    if (base.empty()) base = "Player";
    std::string tail = fb_id.substr(fb_id.size() > 4 ? fb_id.size() - 4 : 0);
    for (const std::string& suffix : {std::string(), fit_name(tail, 8), fit_name(fb_id, 20)}) {
        std::string candidate =
            suffix.empty() ? base : fit_name(base, kMaxNameChars - 1 - name_chars(suffix)) + " " + suffix;
        if (clean_name(candidate) && !findPlayer("name_key = ?", {name_key(candidate)})) return candidate;
    }
    throw Fault("Conflict", "no free name for this social account");
}

}  // namespace web
