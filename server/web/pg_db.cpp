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

    bool healthy() const { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }
    bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    /// Runs `sql` and waits for its answer; rows go to `rows` when given. Statements deferred
    /// before it go to the server with it, in one round trip.
    void run(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
        if (!pending_.empty()) {
            pending_.push_back({sql, params});
            return flush(rows);
        }
        Bound bound(params);
        const std::string* name = prepared(sql, bound.count());
        PGresult* r = name ? PQexecPrepared(conn_, name->c_str(), bound.count(), bound.values(), nullptr, nullptr, 0)
                           : PQexecParams(conn_, sql.c_str(), bound.count(), nullptr, bound.values(), nullptr,
                                          nullptr, 0);
        std::unique_ptr<PGresult, void (*)(PGresult*)> guard(r, PQclear);
        check(r);
        if (rows) collect(r, *rows);
    }

    /// Queues a statement whose rows nobody reads, to be sent with the next one that waits for
    /// its answer (a query, COMMIT): inside a transaction an error aborts the whole of it
    /// anyway, so it may as well be told there. Saves a round trip per statement.
    void defer(const std::string& sql, const std::vector<Param>& params) {
        pending_.push_back({sql, params});
        // Bounded, so that what is written never waits on answers nobody reads yet.
        if (pending_.size() >= kMaxPending) flush(nullptr);
    }

    /// Forgets deferred statements not yet sent (their transaction is being given up).
    void discard() { pending_.clear(); }

private:
    struct Statement {
        std::string sql;
        std::vector<Param> params;
    };
    static constexpr std::size_t kMaxPending = 32;

    /// Parameters in the text form libpq sends.
    class Bound {
    public:
        explicit Bound(const std::vector<Param>& params) : text_(params.size()), values_(params.size(), nullptr) {
            for (std::size_t i = 0; i < params.size(); ++i) {
                const Param& p = params[i];
                if (std::holds_alternative<std::nullptr_t>(p)) continue;
                if (auto* n = std::get_if<std::int64_t>(&p))
                    text_[i] = std::to_string(*n);
                else if (auto* d = std::get_if<double>(&p))
                    text_[i] = std::to_string(*d);
                else
                    text_[i] = std::get<std::string>(p);
                values_[i] = text_[i].c_str();
            }
        }
        int count() const { return static_cast<int>(values_.size()); }
        const char* const* values() const { return values_.data(); }

    private:
        std::vector<std::string> text_;
        std::vector<const char*> values_;
    };

    static void collect(PGresult* r, std::vector<Row>& rows) {
        int n = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            Row row;
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(r, i, c))
                    row.cols.emplace_back(std::nullopt);
                else
                    row.cols.emplace_back(PQgetvalue(r, i, c));
            }
            rows.push_back(std::move(row));
        }
    }

    /// Sends every deferred statement in one pipeline, the last one's rows to `rows`, and waits
    /// for all their answers; throws the first error (the server skips the rest after it). A
    /// statement not yet prepared on this connection is prepared in the pipeline, just before
    /// it: what it names may be made by the statements ahead of it.
    void flush(std::vector<Row>* rows) {
        std::vector<Statement> batch;
        batch.swap(pending_);
        if (statements_.size() + batch.size() > kMaxPrepared) forgetPrepared();
        struct Sent {
            std::size_t statement;
            std::string preparing;  ///< the name it is being prepared under, or empty for a run
        };
        std::vector<Sent> sent;
        std::unordered_map<std::string, std::string> preparing;  // by text, within this batch
        if (PQenterPipelineMode(conn_) != 1) throw lostError();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const Statement& st = batch[i];
            Bound bound(st.params);
            const std::string* name = nullptr;
            if (rowStatement(st.sql)) {
                auto known = statements_.find(st.sql);
                auto queued = preparing.find(st.sql);
                if (known != statements_.end()) {
                    name = &known->second;
                } else if (queued != preparing.end()) {
                    name = &queued->second;
                } else {
                    name = &preparing.emplace(st.sql, "s" + std::to_string(++prepares_)).first->second;
                    if (PQsendPrepare(conn_, name->c_str(), st.sql.c_str(), bound.count(), nullptr) != 1)
                        throw lostError();
                    sent.push_back({i, *name});
                }
            }
            int ok = name ? PQsendQueryPrepared(conn_, name->c_str(), bound.count(), bound.values(), nullptr, nullptr, 0)
                          : PQsendQueryParams(conn_, st.sql.c_str(), bound.count(), nullptr, bound.values(), nullptr,
                                              nullptr, 0);
            if (ok != 1) throw lostError();
            sent.push_back({i, {}});
        }
        if (PQpipelineSync(conn_) != 1) throw lostError();
        std::optional<PgError> first;
        for (const Sent& item : sent) {
            // Each step's results end with a null one.
            while (PGresult* r = PQgetResult(conn_)) {
                std::unique_ptr<PGresult, void (*)(PGresult*)> guard(r, PQclear);
                ExecStatusType st = PQresultStatus(r);
                if (first || st == PGRES_PIPELINE_ABORTED) {
                    // skipped after the first error
                } else if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                    first = error(r);
                } else if (!item.preparing.empty()) {
                    statements_.emplace(batch[item.statement].sql, item.preparing);
                } else if (rows && item.statement + 1 == batch.size()) {
                    collect(r, *rows);
                }
                if (!healthy()) break;  // a lost connection answers nothing more
            }
            if (!healthy()) throw lostError();
        }
        std::unique_ptr<PGresult, void (*)(PGresult*)> sync(PQgetResult(conn_), PQclear);
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(conn_) != 1)
            throw lostError();
        if (first) throw *first;
    }

    /// A pipeline that could not be sent or read to its end leaves the connection in an unknown
    /// state: it is not used again.
    PgError lostError() {
        broken_ = true;
        return PgError(PQerrorMessage(conn_), "08006", true);
    }

    PgError error(PGresult* r) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        std::string code = state ? state : "";
        // Class 08 and an administrator's termination: the connection is gone.
        bool lost = !healthy() || code.rfind("08", 0) == 0 || code == "57P01";
        return PgError(PQresultErrorMessage(r), code, lost);
    }

    void check(PGresult* r) {
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
        if (!r) throw lostError();
        throw error(r);
    }

    /// Whether `sql` reads or writes rows: those are kept prepared, transaction control and
    /// schema statements are not.
    static bool rowStatement(const std::string& sql) {
        for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
            if (sql.rfind(verb, 0) == 0) return true;
        return false;
    }

    // Services build their SQL from a fixed set of texts; the bound only guards against a caller
    // that does not.
    static constexpr std::size_t kMaxPrepared = 256;

    void forgetPrepared() {
        PQclear(PQexec(conn_, "DEALLOCATE ALL"));
        statements_.clear();
    }

    /// The name `sql` is prepared under on this connection (prepared on first use), so that the
    /// server parses and plans each of the services' statements once per connection; nothing
    /// for statements other than reads and writes of rows.
    const std::string* prepared(const std::string& sql, int params) {
        if (!rowStatement(sql)) return nullptr;
        auto it = statements_.find(sql);
        if (it != statements_.end()) return &it->second;
        if (statements_.size() >= kMaxPrepared) forgetPrepared();
        std::string name = "s" + std::to_string(++prepares_);
        PGresult* r = PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr);
        std::unique_ptr<PGresult, void (*)(PGresult*)> guard(r, PQclear);
        check(r);
        return &statements_.emplace(sql, std::move(name)).first->second;
    }

    PGconn* conn_;
    std::vector<Statement> pending_;
    bool broken_ = false;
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
        // Inside a transaction a write goes with the next statement that waits (see defer()).
        if (owner_ == this) return current_->defer(numbered(sql), params);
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
                conn->defer(begin, {});  // sent with the transaction's first query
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
            conn_->discard();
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

    /// A savepoint of its own; its control statements go with the next query, as writes do.
    void nested(const std::function<void()>& work) {
        current_->defer("SAVEPOINT nested", {});
        try {
            work();
        } catch (...) {
            current_->defer("ROLLBACK TO SAVEPOINT nested", {});
            current_->defer("RELEASE SAVEPOINT nested", {});
            throw;
        }
        current_->defer("RELEASE SAVEPOINT nested", {});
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
