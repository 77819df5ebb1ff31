#include "deal_verdicts.hpp"

#include "rules/solitaire/solver_uses.hpp"
#include "runtime/log.hpp"

namespace web {

DealVerdicts::DealVerdicts(Db& db, Options options) : db_(db), options_(options), worker_([this] { run(); }) {}

DealVerdicts::~DealVerdicts() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool DealVerdicts::submit(const std::string& roundId) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || queue_.size() >= options_.queue) {
            rt::log::info("solitaire round " + roundId + ": the verdict queue is full, no verdict kept");
            return false;
        }
        queue_.push_back(roundId);
    }
    wake_.notify_one();
    return true;
}

void DealVerdicts::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || stopping_; });
}

void DealVerdicts::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        std::string round = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        try {
            decide(round);
        } catch (const std::exception& e) {
            rt::log::info("solitaire round " + round + ": no verdict (" + e.what() + ")");
        }
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

void DealVerdicts::decide(const std::string& roundId) {
    auto rows = db_.query("SELECT seed, draw_count FROM solitaire_rounds WHERE round_id = ?", {roundId});
    if (rows.empty()) return;
    std::uint64_t seed = std::stoull(rows[0].text(0));
    auto draw = static_cast<int>(rows[0].integer(1));
    solitaire::Verdict v = solitaire::Solver(options_.limits).solve(solitaire::deal_of(seed, draw));
    db_.transaction([&] {
        db_.exec(
            "INSERT INTO solitaire_deal_verdicts (round_id, verdict, states) VALUES (?, ?, ?) "
            "ON CONFLICT (round_id) DO NOTHING",
            {roundId, std::string(solitaire::verdict_name(v.kind)), static_cast<std::int64_t>(v.states)});
    });
}

DealVerdicts::Tally DealVerdicts::tally(Db& db, std::int64_t player) {
    auto rows = db.query(
        "SELECT "
        " COALESCE(SUM(CASE WHEN v.verdict = 'winnable' THEN 1 ELSE 0 END), 0),"
        " COALESCE(SUM(CASE WHEN v.verdict = 'winnable' AND r.state = 'complete' THEN 1 ELSE 0 END), 0),"
        " COALESCE(SUM(CASE WHEN v.verdict = 'not winnable' THEN 1 ELSE 0 END), 0) "
        "FROM solitaire_deal_verdicts v JOIN rounds r ON r.id = v.round_id WHERE r.player_id = ?",
        {player});
    Tally t;
    if (rows.empty()) return t;
    t.winnable = rows[0].integer(0);
    t.wonWinnable = rows[0].integer(1);
    t.notWinnable = rows[0].integer(2);
    return t;
}

}  // namespace web
