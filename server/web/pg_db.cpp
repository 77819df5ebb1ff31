#include <libpq-fe.h>

#include <mutex>

#include "db.hpp"
#include "schema.hpp"

namespace web {

namespace {

/// SQL written with `?` placeholders, numbered for PostgreSQL ($1, $2, ...).
std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

struct PgError : DbError {
    PgError(const std::string& m, std::string state) : DbError(m), sqlstate(std::move(state)) {}
    std::string sqlstate;
};

class PgDb : public Db {
public:
    explicit PgDb(const std::string& conninfo) {
        conn_ = PQconnectdb(conninfo.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw DbError("cannot connect to PostgreSQL: " + msg);
        }
        run("SET client_min_messages TO WARNING", {}, nullptr);
        for (const auto& stmt : pg_schema_statements()) run(stmt, {}, nullptr);
    }
    ~PgDb() override { PQfinish(conn_); }

    void exec(const std::string& sql, const std::vector<Param>& params) override {
        run(numbered(sql), params, nullptr);
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        std::vector<Row> rows;
        run(numbered(sql), params, &rows);
        return rows;
    }

    void transaction(const std::function<void()>& work) override {
        std::lock_guard lock(mutex_);
        // Serializable, so that servers on other machines sharing the database cannot
        // interleave two balance changes; a conflict runs the work again.
        for (int attempt = 1;; ++attempt) {
            run("BEGIN ISOLATION LEVEL SERIALIZABLE", {}, nullptr);
            try {
                work();
                run("COMMIT", {}, nullptr);
                return;
            } catch (const PgError& e) {
                run("ROLLBACK", {}, nullptr);
                bool conflict = e.sqlstate == "40001" || e.sqlstate == "40P01";
                if (!conflict || attempt >= 20) throw;
            } catch (...) {
                run("ROLLBACK", {}, nullptr);
                throw;
            }
        }
    }

private:
    void run(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
        std::lock_guard lock(mutex_);  // one connection: the server's threads take turns on it
        std::vector<std::string> text(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            if (std::holds_alternative<std::nullptr_t>(p)) continue;
            if (auto* n = std::get_if<std::int64_t>(&p))
                text[i] = std::to_string(*n);
            else if (auto* d = std::get_if<double>(&p))
                text[i] = std::to_string(*d);
            else
                text[i] = std::get<std::string>(p);
            values[i] = text[i].c_str();
        }
        PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0);
        std::unique_ptr<PGresult, void (*)(PGresult*)> guard(r, PQclear);
        ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            throw PgError(PQerrorMessage(conn_), state ? state : "");
        }
        if (!rows) return;
        int n = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            Row row;
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(r, i, c))
                    row.cols.emplace_back(std::nullopt);
                else
                    row.cols.emplace_back(PQgetvalue(r, i, c));
            }
            rows->push_back(std::move(row));
        }
    }

    PGconn* conn_ = nullptr;
    std::recursive_mutex mutex_;
};

}  // namespace

std::unique_ptr<Db> open_postgres(const std::string& conninfo) {
    return std::make_unique<PgDb>(conninfo);
}

}  // namespace web
