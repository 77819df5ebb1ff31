// PostgreSQL through a pool of connections: a broken connection is replaced, a serialization
// conflict runs the transaction again (a bounded number of times), and the schema is created
// under an advisory lock so that servers starting together do not race on it.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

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
    PgError(const std::string& m, std::string state, bool lost)
        : DbError(m), sqlstate(std::move(state)), connectionLost(lost) {}
    std::string sqlstate;
    bool connectionLost;
    bool conflict() const { return sqlstate == "40001" || sqlstate == "40P01"; }
};

class PgConn {
public:
    explicit PgConn(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw PgError("cannot connect to PostgreSQL: " + msg, "08006", true);
        }
        run("SET client_min_messages TO WARNING", {}, nullptr);
    }
    ~PgConn() { PQfinish(conn_); }
    PgConn(const PgConn&) = delete;
    PgConn& operator=(const PgConn&) = delete;

    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
    bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    void run(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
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
        const std::string* name = prepared(sql, static_cast<int>(params.size()));
        PGresult* r = name ? PQexecPrepared(conn_, name->c_str(), static_cast<int>(params.size()), values.data(),
                                            nullptr, nullptr, 0)
                           : PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                          nullptr, nullptr, 0);
        std::unique_ptr<PGresult, void (*)(PGresult*)> guard(r, PQclear);
        check(r);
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

private:
    void check(PGresult* r) {
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        std::string code = state ? state : "";
        // Class 08 and an administrator's termination: the connection is gone.
        bool lost = !healthy() || code.rfind("08", 0) == 0 || code == "57P01";
        throw PgError(PQerrorMessage(conn_), code, lost);
    }

    /// The name `sql` is prepared under on this connection (prepared on first use), so that the
    /// server parses and plans each of the services' statements once per connection; nothing
    /// for statements other than reads and writes of rows (transaction control, schema).
    const std::string* prepared(const std::string& sql, int params) {
        bool rowStatement = false;
        for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
            rowStatement = rowStatement || sql.rfind(verb, 0) == 0;
        if (!rowStatement) return nullptr;
        auto it = statements_.find(sql);
        if (it != statements_.end()) return &it->second;
        // Services build their SQL from a fixed set of texts; the bound only guards against a
        // caller that does not.
        if (statements_.size() >= 256) {
            PQclear(PQexec(conn_, "DEALLOCATE ALL"));
            statements_.clear();
        }
        std::string name = "s" + std::to_string(++prepares_);
        PGresult* r = PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr);
        std::unique_ptr<PGresult, void (*)(PGresult*)> guard(r, PQclear);
        check(r);
        return &statements_.emplace(sql, std::move(name)).first->second;
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> statements_;
    std::uint64_t prepares_ = 0;
};

/// How often a transaction is tried before its conflict is given up as a failure.
constexpr int kMaxAttempts = 60;
/// How often a statement outside a transaction is tried on a fresh connection.
constexpr int kMaxReconnects = 3;

class PgDb : public Db {
public:
    PgDb(std::string conninfo, std::size_t poolSize) : conninfo_(std::move(conninfo)), poolSize_(poolSize) {
        // Several servers may start at once on one database: one creates the schema, the others
        // wait for it and find it there.
        transaction([this] {
            current_->run("SELECT pg_advisory_xact_lock(7262011)", {}, nullptr);
            for (const auto& stmt : pg_schema_statements()) current_->run(stmt, {}, nullptr);
        });
    }

    void exec(const std::string& sql, const std::vector<Param>& params) override {
        statement(numbered(sql), params, nullptr);
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        std::vector<Row> rows;
        statement(numbered(sql), params, &rows);
        return rows;
    }

    void transaction(const std::function<void()>& work) override {
        // Serializable, so that servers on other machines sharing the database cannot
        // interleave two balance changes; a conflict runs the work again.
        runTransaction("BEGIN ISOLATION LEVEL SERIALIZABLE", work);
    }

    void bookkeeping(const std::function<void()>& work) override {
        runTransaction("BEGIN ISOLATION LEVEL READ COMMITTED", work);
    }

private:
    void runTransaction(const char* begin, const std::function<void()>& work) {
        if (owner_ == this) return nested(work);
        for (int attempt = 1;; ++attempt) {
            Lease conn(*this);
            bool committing = false;
            try {
                conn->run(begin, {}, nullptr);
                Bind bind(this, conn.get());
                work();
                committing = true;
                conn->run("COMMIT", {}, nullptr);
                return;
            } catch (const PgError& e) {
                conn.abandon();
                // A connection lost during COMMIT may have committed: running the work again
                // could apply it twice.
                bool again = e.conflict() || (e.connectionLost && !committing);
                if (!again || attempt >= kMaxAttempts) throw;
            } catch (...) {
                conn.abandon();
                throw;
            }
            backoff(attempt);
        }
    }

    /// A connection taken from the pool; a broken one is dropped instead of given back.
    class Lease {
    public:
        explicit Lease(PgDb& db) : db_(db), conn_(db.take()) {}
        ~Lease() { db_.giveBack(std::move(conn_)); }
        PgConn* operator->() { return conn_.get(); }
        PgConn* get() { return conn_.get(); }
        /// Ends whatever transaction the connection was in.
        void abandon() {
            if (!conn_->healthy() || !conn_->inTransaction()) return;
            try {
                conn_->run("ROLLBACK", {}, nullptr);
            } catch (...) {
            }
        }

    private:
        PgDb& db_;
        std::unique_ptr<PgConn> conn_;
    };

    /// Makes exec and query on this thread use `conn` while the transaction runs.
    struct Bind {
        Bind(PgDb* db, PgConn* conn) {
            owner_ = db;
            current_ = conn;
        }
        ~Bind() {
            owner_ = nullptr;
            current_ = nullptr;
        }
    };

    std::unique_ptr<PgConn> take() {
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [this] { return !idle_.empty() || open_ < poolSize_; });
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
            ++open_;
        }
        try {
            return std::make_unique<PgConn>(conninfo_);
        } catch (...) {
            std::lock_guard lock(mutex_);
            --open_;
            freed_.notify_one();
            throw;
        }
    }

    void giveBack(std::unique_ptr<PgConn> c) {
        std::lock_guard lock(mutex_);
        if (c && c->healthy() && !c->inTransaction())
            idle_.push_back(std::move(c));
        else
            --open_;
        freed_.notify_one();
    }

    /// One statement: inside this thread's transaction, or on its own connection, tried again
    /// on a fresh one when the connection was lost.
    void statement(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
        if (owner_ == this) return current_->run(sql, params, rows);
        for (int attempt = 1;; ++attempt) {
            Lease conn(*this);
            try {
                conn->run(sql, params, rows);
                return;
            } catch (const PgError& e) {
                if (rows) rows->clear();
                bool again = (e.connectionLost && attempt < kMaxReconnects) || (e.conflict() && attempt < kMaxAttempts);
                if (!again) throw;
            }
            backoff(attempt);
        }
    }

    void nested(const std::function<void()>& work) {
        current_->run("SAVEPOINT nested", {}, nullptr);
        try {
            work();
        } catch (...) {
            current_->run("ROLLBACK TO SAVEPOINT nested", {}, nullptr);
            current_->run("RELEASE SAVEPOINT nested", {}, nullptr);
            throw;
        }
        current_->run("RELEASE SAVEPOINT nested", {}, nullptr);
    }

    /// A growing, randomised wait, so that conflicting transactions do not meet again.
    static void backoff(int attempt) {
        thread_local std::minstd_rand random{std::random_device{}()};
        int most = 1 << std::min(attempt, 6);  // up to 64 ms
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (most * 1000)));
    }

    static thread_local const PgDb* owner_;
    static thread_local PgConn* current_;

    const std::string conninfo_;
    const std::size_t poolSize_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PgConn>> idle_;
    std::size_t open_ = 0;
};

thread_local const PgDb* PgDb::owner_ = nullptr;
thread_local PgConn* PgDb::current_ = nullptr;

}  // namespace

std::unique_ptr<Db> open_postgres(const std::string& conninfo) {
    return std::make_unique<PgDb>(conninfo, 16);
}

}  // namespace web
