#include <sqlite3.h>

#include <mutex>

#include "db.hpp"
#include "schema.hpp"

namespace web {

namespace {

class SqliteDb : public Db {
public:
    explicit SqliteDb(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DbError("cannot open " + file + ": " + msg);
        }
        sqlite3_busy_timeout(db_, 5000);
        raw("PRAGMA journal_mode=WAL");
        // FULL: a transaction that was answered survives a crash or power loss.
        raw("PRAGMA synchronous=FULL");
        raw("PRAGMA foreign_keys=ON");
        for (const char* stmt : schema_statements()) raw(stmt);
    }
    ~SqliteDb() override { sqlite3_close(db_); }

    void exec(const std::string& sql, const std::vector<Param>& params) override { run(sql, params, nullptr); }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        std::vector<Row> rows;
        run(sql, params, &rows);
        return rows;
    }

    void transaction(const std::function<void()>& work) override {
        std::lock_guard lock(mutex_);
        raw("BEGIN IMMEDIATE");
        try {
            work();
            raw("COMMIT");
        } catch (...) {
            raw("ROLLBACK");
            throw;
        }
    }

private:
    void raw(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "unknown error";
            sqlite3_free(err);
            throw DbError(msg);
        }
    }

    void run(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw DbError(std::string("prepare: ") + sqlite3_errmsg(db_));
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
        for (std::size_t i = 0; i < params.size(); ++i) {
            int idx = static_cast<int>(i + 1);
            const Param& p = params[i];
            if (std::holds_alternative<std::nullptr_t>(p))
                sqlite3_bind_null(st, idx);
            else if (auto* n = std::get_if<std::int64_t>(&p))
                sqlite3_bind_int64(st, idx, *n);
            else if (auto* d = std::get_if<double>(&p))
                sqlite3_bind_double(st, idx, *d);
            else {
                const auto& s = std::get<std::string>(p);
                sqlite3_bind_text(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
        }
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
            if (!rows) continue;
            Row r;
            int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL)
                    r.cols.emplace_back(std::nullopt);
                else
                    r.cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
            rows->push_back(std::move(r));
        }
    }

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
};

}  // namespace

std::unique_ptr<Db> open_sqlite(const std::string& file) {
    return std::make_unique<SqliteDb>(file);
}

}  // namespace web
