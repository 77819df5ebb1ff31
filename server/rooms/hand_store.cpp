#include "hand_store.hpp"

#include <chrono>

#include "runtime/log.hpp"
#include "sqlite_conn.hpp"

namespace roomserver {

namespace {
std::int64_t now_s() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::vector<web::Param> params_of(const std::vector<std::string>& in) {
    return {in.begin(), in.end()};
}
}  // namespace

HandStore::HandStore(const std::string& file)
    : db_(std::make_unique<web::SqliteConn>(file.empty() ? ":memory:" : file, true)) {
    if (!file.empty()) {
        db_->raw("PRAGMA journal_mode=WAL");
        db_->raw("PRAGMA synchronous=FULL");
    }
    db_->raw("CREATE TABLE IF NOT EXISTS open_hands (hand_id TEXT PRIMARY KEY, player TEXT NOT NULL, room TEXT NOT NULL,"
             " bet INTEGER NOT NULL, at INTEGER NOT NULL)");
    db_->raw("CREATE TABLE IF NOT EXISTS unsent_reports (hand_id TEXT PRIMARY KEY, body TEXT NOT NULL, at INTEGER NOT NULL)");
    db_->raw("CREATE TABLE IF NOT EXISTS dead_letters (id INTEGER PRIMARY KEY, hand_id TEXT NOT NULL, body TEXT NOT NULL,"
             " reason TEXT NOT NULL, at INTEGER NOT NULL)");
}

HandStore::~HandStore() = default;

void HandStore::exec(const std::string& sql, const std::vector<std::string>& params) {
    db_->run(sql, params_of(params), nullptr);
}

void HandStore::guarded(const char* what, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        // The hands go on in memory; only a stop before they are booked could lose them now.
        rt::log::error(std::string("rooms: THE HAND FILE COULD NOT BE WRITTEN (") + what + "): " + e.what());
    }
}

void HandStore::openHand(const HandReport& h) {
    guarded("an open hand", [&] {
        db_->run("INSERT OR REPLACE INTO open_hands (hand_id, player, room, bet, at) VALUES (?, ?, ?, ?, ?)",
                 {h.handId, h.player, h.room, h.baseStake, now_s()}, nullptr);
    });
}

void HandStore::forgetHand(const std::string& handId) {
    guarded("a hand closed", [&] { exec("DELETE FROM open_hands WHERE hand_id = ?", {handId}); });
}

void HandStore::inTransaction(const char* what, const std::function<void()>& work) {
    guarded(what, [&] {
        db_->raw("BEGIN IMMEDIATE");
        try {
            work();
            db_->raw("COMMIT");
        } catch (...) {
            if (!db_->autocommit()) db_->raw("ROLLBACK");
            throw;
        }
    });
}

void HandStore::saveReport(const std::string& handId, const std::string& body) {
    inTransaction("a hand report", [&] {
        db_->run("INSERT OR REPLACE INTO unsent_reports (hand_id, body, at) VALUES (?, ?, ?)", {handId, body, now_s()},
                 nullptr);
        exec("DELETE FROM open_hands WHERE hand_id = ?", {handId});
    });
}

void HandStore::delivered(const std::string& handId) {
    guarded("a report booked", [&] { exec("DELETE FROM unsent_reports WHERE hand_id = ?", {handId}); });
}

void HandStore::deadLetter(const std::string& handId, const std::string& body, const std::string& why) {
    inTransaction("a dead letter", [&] {
        db_->run("INSERT INTO dead_letters (hand_id, body, reason, at) VALUES (?, ?, ?, ?)", {handId, body, why, now_s()},
                 nullptr);
        exec("DELETE FROM unsent_reports WHERE hand_id = ?", {handId});
    });
}

std::vector<HandReport> HandStore::openHands() {
    std::vector<web::Row> rows;
    db_->run("SELECT hand_id, player, room, bet FROM open_hands ORDER BY at, hand_id", {}, &rows);
    std::vector<HandReport> out;
    for (const auto& r : rows) {
        HandReport h;
        h.handId = r.text(0);
        h.player = r.text(1);
        h.room = r.text(2);
        h.baseStake = r.integer(3);
        out.push_back(std::move(h));
    }
    return out;
}

std::vector<StoredReport> HandStore::unsentReports() {
    std::vector<web::Row> rows;
    db_->run("SELECT hand_id, body FROM unsent_reports ORDER BY at, hand_id", {}, &rows);
    std::vector<StoredReport> out;
    for (const auto& r : rows) out.push_back({r.text(0), r.text(1)});
    return out;
}

std::size_t HandStore::deadLetters() {
    std::vector<web::Row> rows;
    db_->run("SELECT COUNT(*) FROM dead_letters", {}, &rows);
    return rows.empty() ? 0 : static_cast<std::size_t>(rows[0].integer(0));
}

}  // namespace roomserver
