#pragma once
// The storage the game server runs on: one interface, SQL with `?` placeholders.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace web {

using Param = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

struct Row {
    std::vector<std::optional<std::string>> cols;
    std::string text(std::size_t i) const { return i < cols.size() && cols[i] ? *cols[i] : std::string(); }
    std::int64_t integer(std::size_t i) const { return i < cols.size() && cols[i] ? std::stoll(*cols[i]) : 0; }
    bool null(std::size_t i) const { return i >= cols.size() || !cols[i]; }
};

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A connection. Work that must be all-or-nothing goes through transaction().
class Db {
public:
    virtual ~Db() = default;
    virtual void exec(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    virtual std::vector<Row> query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    /// Runs `work` inside one transaction, serialised with every other transaction: it is
    /// committed when `work` returns and rolled back when it throws.
    virtual void transaction(const std::function<void()>& work) = 0;
    /// Runs `work` inside one transaction that sees only committed data but is not serialised
    /// with the others: for bookkeeping no balance depends on (sessions), where a database that
    /// tracks reads by page would report neighbouring rows as conflicts and retry them without
    /// end under load. Inside transaction() it is part of that transaction.
    virtual void bookkeeping(const std::function<void()>& work) { transaction(work); }
};

/// SQLite in WAL mode, in `file` (created with the schema when new).
std::unique_ptr<Db> open_sqlite(const std::string& file);
/// PostgreSQL, for deployments that outgrow one machine: `conninfo` as libpq takes it (the
/// schema is created when missing).
std::unique_ptr<Db> open_postgres(const std::string& conninfo);

}  // namespace web
