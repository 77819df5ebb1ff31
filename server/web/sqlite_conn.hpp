#pragma once
// One SQLite connection, used by one thread at a time, with its statements kept prepared.

#include <sqlite3.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "db.hpp"

namespace web {

class SqliteConn {
public:
    SqliteConn(const std::string& file, bool create);
    ~SqliteConn();
    SqliteConn(const SqliteConn&) = delete;
    SqliteConn& operator=(const SqliteConn&) = delete;

    /// A statement without parameters or rows (pragmas, BEGIN, COMMIT).
    void raw(const char* sql);
    /// Runs `sql`; rows go to `rows` when given.
    void run(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows);
    /// Whether `sql` only reads (so it may run on a read connection).
    bool readOnly(const std::string& sql);
    /// True when no transaction is open (SQLite ended one by itself after some errors).
    bool autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

private:
    sqlite3_stmt* prepared(const std::string& sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace web
