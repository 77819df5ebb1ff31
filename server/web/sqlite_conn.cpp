#include "sqlite_conn.hpp"

#include <memory>

namespace web {

SqliteConn::SqliteConn(const std::string& file, bool create) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DbError("cannot open " + file + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    raw("PRAGMA foreign_keys=ON");
}

SqliteConn::~SqliteConn() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
}

void SqliteConn::raw(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError(msg);
    }
}

sqlite3_stmt* SqliteConn::prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    // Services build their SQL from a fixed set of texts; the bound only guards against a caller
    // that does not.
    if (statements_.size() >= 256) {
        for (auto& [text, st] : statements_) sqlite3_finalize(st);
        statements_.clear();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(std::string("prepare: ") + sqlite3_errmsg(db_));
    statements_.emplace(sql, st);
    return st;
}

bool SqliteConn::readOnly(const std::string& sql) {
    return sqlite3_stmt_readonly(prepared(sql)) != 0;
}

void SqliteConn::run(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
    sqlite3_stmt* st = prepared(sql);
    std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt*)> reset(st, [](sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    });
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

}  // namespace web
