#include "services.hpp"

#include <algorithm>

#include "rules.hpp"
#include "runtime/json_value.hpp"
#include "runtime/log.hpp"

namespace web {

namespace {
using rt::Record;
using rt::Value;

std::string text(const Record& in, const char* key) {
    const Value& v = in.get(key);
    if (v.is_string()) return v.as_string();
    if (v.is_number()) return rt::to_text(v);
    return {};
}

/// A whole number from a number or numeric text; nullopt for anything else.
std::optional<std::int64_t> whole(const Record& in, const char* key) {
    double d = rt::to_real(in.get(key));
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

Value number(std::int64_t n) {
    if (n >= INT32_MIN && n <= INT32_MAX) return Value(static_cast<int>(n));
    return Value(static_cast<double>(n));
}

Record message(const std::string& m) {
    return Record{{"message", m}};
}

/// "Andar-500~Bahar-0" → (500, 0).
std::optional<std::pair<std::int64_t, std::int64_t>> stakes(const std::string& s) {
    auto tilde = s.find('~');
    if (s.rfind("Andar-", 0) != 0 || tilde == std::string::npos || s.compare(tilde, 7, "~Bahar-") != 0)
        return std::nullopt;
    try {
        std::size_t used = 0;
        std::string a = s.substr(6, tilde - 6), b = s.substr(tilde + 7);
        std::int64_t x = std::stoll(a, &used);
        if (used != a.size()) return std::nullopt;
        std::int64_t y = std::stoll(b, &used);
        if (used != b.size() || x < 0 || y < 0) return std::nullopt;
        return std::make_pair(x, y);
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

GameServices::GameServices(Db& db, ServiceOptions options) : db_(db), options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    handlers_ = {
        {"palvena/palvena_login/login", &GameServices::login},
        {"palvena/palvena_registration/user_registration", &GameServices::registration},
        {"palvena/palvena_collectBonus/collectBonus", &GameServices::collectBonus},
        {"palvena/palvena_levelup/levelUp", &GameServices::levelUp},
        {"palvena/palvena_leaderBoard/leaderBoard", &GameServices::leaderBoard},
        {"palvena/palvena_manpattan/manpattanGameStart", &GameServices::manpattanGameStart},
        {"palvena/palvena_manpattan/manpattanDeal", &GameServices::manpattanDeal},
        {"palvena/palvena_game_play/gamePlay", &GameServices::gamePlay},
        {"palvena/palvena_game_play/gamePlayComplete", &GameServices::gamePlayComplete},
        {"palvena/palvena_piles_update/pilesUpdate", &GameServices::pilesUpdate},
        {"palvena/palvena_blackjack/blackDetails", &GameServices::blackDetails},
    };
}

Record GameServices::call(const std::string& service, const std::string& method, const Record& in, Caller& caller) {
    auto it = handlers_.find(service + "/" + method);
    if (it == handlers_.end()) throw Fault("UnknownService", "no service " + service + "/" + method);
    return (this->*(it->second))(in, caller);
}

std::optional<GameServices::Player> GameServices::findPlayer(const std::string& where,
                                                             const std::vector<Param>& params) {
    auto rows = db_.query(
        "SELECT id, name, pass_hash, coins, gold, xp, level, bonus_streak, last_bonus_day, promo_given "
        "FROM players WHERE " +
            where,
        params);
    if (rows.empty()) return std::nullopt;
    const Row& r = rows[0];
    Player p;
    p.id = r.integer(0);
    p.name = r.text(1);
    p.passHash = r.text(2);
    p.coins = r.integer(3);
    p.gold = r.integer(4);
    p.xp = r.integer(5);
    p.level = r.integer(6);
    p.streak = r.integer(7);
    p.lastBonusDay = r.null(8) ? -1 : r.integer(8);
    p.promoGiven = r.integer(9);
    return p;
}

GameServices::Player GameServices::requirePlayer(const Caller& c, const Record& in, const char* name_field) {
    if (!c.playerId) throw Fault("Unauthorized", "sign in first");
    if (name_field && text(in, name_field) != c.playerName)
        throw Fault("Forbidden", "this session belongs to another player");
    auto p = findPlayer("id = ?", {*c.playerId});
    if (!p) throw Fault("Unauthorized", "sign in first");
    return *p;
}

bool GameServices::moveCoins(std::int64_t player, std::int64_t delta, const std::string& reason,
                             const std::string& ref) {
    auto rows = db_.query("SELECT coins FROM players WHERE id = ?", {player});
    if (rows.empty()) return false;
    std::int64_t after = rows[0].integer(0) + delta;
    if (after < 0) return false;
    db_.exec("UPDATE players SET coins = ? WHERE id = ?", {after, player});
    db_.exec("INSERT INTO ledger (player_id, delta, balance_after, reason, ref, at) VALUES (?, ?, ?, ?, ?, ?)",
             {player, delta, after, reason, ref, now()});
    return true;
}

std::int64_t GameServices::createPlayer(const std::string& name, const std::string& passHash, const Record& social) {
    auto rows = db_.query(
        "INSERT INTO players (name, pass_hash, fb_id, email, avatar, gender, coins, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?) RETURNING id",
        {name, passHash.empty() ? Param(nullptr) : Param(passHash),
         social.has("fb_id") ? Param(text(social, "fb_id")) : Param(nullptr), text(social, "email"),
         text(social, "avatar"), text(social, "gender"), now()});
    std::int64_t id = rows.at(0).integer(0);
    moveCoins(id, rules::kStartingCoins, "starting coins", "");
    return id;
}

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

Record GameServices::figures(const Player& p, const char* req_key, bool with_gold) {
    std::int64_t t = now();
    auto bonus = rules::daily_bonus(t / 86400, p.lastBonusDay, static_cast<int>(p.streak), t % 86400);
    Record r;
    r.set("level", number(p.level)).set("xp", number(p.xp)).set("total_coins", number(p.coins));
    r.set(req_key, number(rules::xp_for_next_level(p.level)));
    if (with_gold) r.set("goldCoins", number(p.gold));
    r.set("day", bonus.day)
        .set("bonusAmount", number(bonus.amount))
        .set("hours", bonus.hours)
        .set("minutes", bonus.minutes);
    return r;
}

std::string GameServices::newRoundId(const std::string& prefix) {
    return prefix + new_token().substr(0, 20);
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
                db_.exec("UPDATE players SET avatar = ?, email = ?, gender = ? WHERE id = ?",
                         {text(in, "avatar"), text(in, "email"), text(in, "gender"), p->id});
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

Record GameServices::collectBonus(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        std::int64_t t = now(), today = t / 86400;
        auto due = rules::daily_bonus(today, p.lastBonusDay, static_cast<int>(p.streak), t % 86400);
        auto asked = whole(in, "day");
        if (due.day == 0 || !asked || *asked != due.day) {
            answer = message("Bonus Not Due");
        } else {
            moveCoins(p.id, due.amount, "daily bonus", "day " + std::to_string(due.day));
            db_.exec("UPDATE players SET bonus_streak = ?, last_bonus_day = ? WHERE id = ?",
                     {static_cast<std::int64_t>(due.day), today, p.id});
            answer = message("Successfully Updated");
            answer.set("total_coins", number(p.coins + due.amount));
        }
        auto next = rules::daily_bonus(today, today, due.day, t % 86400);
        answer.set("hours", next.hours).set("minutes", next.minutes);
    });
    return answer;
}

Record GameServices::levelUp(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        auto award = whole(in, "xp");
        if (!award || *award < 0 || *award > rules::kMaxAward) {
            answer = message("0");
            return;
        }
        std::int64_t xp = p.xp + *award, level = p.level, gold = p.gold;
        while (xp >= rules::xp_for_next_level(level)) {
            ++level;
            gold += rules::gold_for_level(level);
        }
        db_.exec("UPDATE players SET xp = ?, level = ?, gold = ? WHERE id = ?", {xp, level, gold, p.id});
        answer.set("message", 1);
        answer.set("level", number(level)).set("xp", number(xp));
        answer.set("reqXp", number(rules::xp_for_next_level(level))).set("goldCoins", number(gold));
    });
    return answer;
}

Record GameServices::leaderBoard(const Record& in, Caller& c) {
    requirePlayer(c, in, nullptr);
    rt::List rows;
    for (const Row& r : db_.query("SELECT name, coins FROM players ORDER BY coins DESC, name ASC LIMIT 50"))
        rows.push_back(Record{{"userName", r.text(0)}, {"totalCoins", number(r.integer(1))}});
    Record answer = message("LeaderBoard Details");
    answer.set("details", std::move(rows));
    return answer;
}

Record GameServices::manpattanGameStart(const Record& in, Caller& c) {
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        std::string id = newRoundId("ab-");
        db_.exec("INSERT INTO rounds (id, player_id, game, state, created_at) VALUES (?, ?, 'andarbahar', 'open', ?)",
                 {id, p.id, now()});
        answer = message("Round Id");
        answer.set("manpattanGameId", id);
    });
    return answer;
}

Record GameServices::manpattanDeal(const Record& in, Caller& c) {
    Record answer = message("0");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "userName");
        auto rows = db_.query(
            "SELECT pending_andar, pending_bahar FROM rounds WHERE id = ? AND player_id = ? AND game = 'andarbahar'",
            {text(in, "manpattanGameId"), p.id});
        if (rows.empty()) return;
        std::string round = text(in, "manpattanGameId"), status = text(in, "status");
        auto st = stakes(text(in, "andarBahar"));
        if (status == "joker") {
            auto total = whole(in, "totalBet");
            if (!st || !total || *total != st->first + st->second || *total <= 0) return;
            if (!moveCoins(p.id, -*total, "andar bahar stake", round)) {
                answer = message("2");
                return;
            }
            db_.exec("UPDATE rounds SET pending_andar = ?, pending_bahar = ?, state = 'dealt' WHERE id = ?",
                     {st->first, st->second, round});
            answer = message("1");
        } else if (status == "win") {
            std::int64_t andar = rows[0].integer(0), bahar = rows[0].integer(1);
            auto win = whole(in, "winAmount");
            // Only the stakes the joker report took can come back, doubled, once.
            if (andar + bahar == 0 || !win || (*win != 2 * andar && *win != 2 * bahar)) return;
            if (*win > 0) moveCoins(p.id, *win, "andar bahar win", round);
            rt::Record detail{{"joker", in.get("joker")},
                              {"andarCards", in.get("andarCards")},
                              {"baharCards", in.get("baharCards")},
                              {"winAmount", number(*win)}};
            db_.exec(
                "UPDATE rounds SET pending_andar = 0, pending_bahar = 0, state = 'settled', detail = ? WHERE id = ?",
                {rt::to_json(rt::Value(detail)).dump(), round});
            answer = message("1");
        }
    });
    return answer;
}

Record GameServices::gamePlay(const Record& in, Caller& c) {
    std::string game = text(in, "game_id");
    if (game != "solitaire_1_card" && game != "solitaire_3_card") throw Fault("BadRequest", "unknown game_id");
    auto bet = whole(in, "bet_money");
    if (!bet || *bet <= 0) throw Fault("BadRequest", "bet_money must be a positive whole number");
    Record answer;
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string id = newRoundId("sol-");
        if (!moveCoins(p.id, -*bet, "solitaire bet", id)) {
            answer = message("You Dont Have Enough Coins To Bet");
            return;
        }
        db_.exec("INSERT INTO rounds (id, player_id, game, bet, state, created_at) VALUES (?, ?, ?, ?, 'started', ?)",
                 {id, p.id, game, *bet, now()});
        answer = message(game + " Successfully Started");
        answer.set("roundId", id);
    });
    return answer;
}

Record GameServices::gamePlayComplete(const Record& in, Caller& c) {
    Record answer = message("Round Not Found");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string round = text(in, "roundId");
        auto rows = db_.query("SELECT bet, game FROM rounds WHERE id = ? AND player_id = ? AND state = 'started'",
                              {round, p.id});
        if (rows.empty() || rows[0].text(1) != text(in, "game_id")) return;
        bool complete = text(in, "status") == "complete";
        auto result = rules::solitaire_result(rows[0].integer(0), complete, whole(in, "time_finish").value_or(0),
                                              static_cast<int>(whole(in, "bonus_status").value_or(0)));
        if (result.total() > 0) moveCoins(p.id, result.total(), "solitaire result", round);
        db_.exec("UPDATE rounds SET state = ?, detail = ? WHERE id = ?",
                 {complete ? std::string("complete") : std::string("incomplete"), "moves " + text(in, "moves"), round});
        auto after = findPlayer("id = ?", {p.id});
        answer = message("solitaire_gamePlayComplete");
        answer.set("totalCoins", number(after->coins));
        answer.set("winningCoins", number(result.winning));
        answer.set("timeBonus", number(result.time_bonus));
        answer.set("bonus", number(result.bonus));
    });
    return answer;
}

Record GameServices::pilesUpdate(const Record& in, Caller& c) {
    Record answer = message("Piles Not Updated");
    db_.transaction([&] {
        Player p = requirePlayer(c, in, "name");
        std::string round = text(in, "roundId");
        if (db_.query("SELECT 1 FROM rounds WHERE id = ? AND player_id = ? AND state = 'started'", {round, p.id})
                .empty())
            return;
        std::string f = text(in, "foundation1") + "," + text(in, "foundation2") + "," + text(in, "foundation3") + "," +
                        text(in, "foundation4");
        db_.exec("INSERT INTO piles (round_id, foundations, open_card, moves, time_left, at) VALUES (?, ?, ?, ?, ?, ?)",
                 {round, f, whole(in, "openCard").value_or(0), whole(in, "moves").value_or(0),
                  whole(in, "time").value_or(0), now()});
        answer = message("Piles Successfully Updated");
    });
    return answer;
}

Record GameServices::blackDetails(const Record& in, Caller& c) {
    std::string type = text(in, "type");
    Record answer = message("0");
    if (type == "bet") {
        auto bet = whole(in, "bet");
        if (!bet || *bet <= 0) throw Fault("BadRequest", "bet must be a positive whole number");
        db_.transaction([&] {
            Player p = requirePlayer(c, in, "userName");
            std::string id = newRoundId("bj-");
            if (!moveCoins(p.id, -*bet, "blackjack bet", id)) {
                answer = message("You Dont Have Enough Coins To Bet");
                return;
            }
            db_.exec(
                "INSERT INTO rounds (id, player_id, game, bet, state, created_at) VALUES (?, ?, 'blackjack', ?, 'bet', "
                "?)",
                {id, p.id, *bet, now()});
            answer = message("Successfully Inserted");
            answer.set("blackjackGameId", id);
        });
    } else if (type == "win") {
        db_.transaction([&] {
            Player p = requirePlayer(c, in, "userName");
            std::string id = text(in, "blackjackGameId");
            auto rows = db_.query(
                "SELECT bet FROM rounds WHERE id = ? AND player_id = ? AND game = 'blackjack' AND state = 'bet'",
                {id, p.id});
            auto win = whole(in, "winMoney");
            if (rows.empty() || !win || *win < 0 || *win > rows[0].integer(0) * rules::kBlackjackMaxReturn) return;
            if (*win > 0) moveCoins(p.id, *win, "blackjack return", id);
            db_.exec("UPDATE rounds SET state = 'settled', detail = ? WHERE id = ?",
                     {"won " + std::to_string(*win), id});
            answer = message("1");
        });
    } else {
        throw Fault("BadRequest", "unknown type");
    }
    return answer;
}

}  // namespace web
