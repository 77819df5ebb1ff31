// SQLite with group commit: one writer thread runs the queued transactions together, each in a
// savepoint of its own, and commits them with one sync; reads run on connections of their own
// (WAL lets them read beside the writer).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "db.hpp"
#include "schema.hpp"
#include "sqlite_conn.hpp"
#include "web_metrics.hpp"

namespace web {

namespace {

/// The most transactions one commit takes; more wait for the next.
constexpr std::size_t kMaxGroup = 512;

class SqliteDb : public Db {
public:
    explicit SqliteDb(const std::string& file) : file_(file), writer_(file, true) {
        writer_.raw("PRAGMA journal_mode=WAL");
        // FULL: a transaction that was answered survives a crash or power loss.
        writer_.raw("PRAGMA synchronous=FULL");
        // The writer's page cache holds the upper levels of every index however long the history
        // grows (the default 2 MiB does not at ten million rounds, and each insert then reads its
        // path down again).
        writer_.raw("PRAGMA cache_size=-65536");
        for (const char* stmt : schema_statements()) writer_.raw(stmt);
        answerer_ = std::thread([this] { answerLoop(); });
        thread_ = std::thread([this] { writeLoop(); });
    }
    ~SqliteDb() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        {
            std::lock_guard lock(answerMutex_);
            answersDone_ = true;
        }
        answerWake_.notify_all();
        answerer_.join();
    }

    void exec(const std::string& sql, const std::vector<Param>& params) override {
        if (onWriter()) return writer_.run(sql, params, nullptr);
        transaction([&] { writer_.run(sql, params, nullptr); });
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        std::vector<Row> rows;
        if (onWriter()) {
            writer_.run(sql, params, &rows);
            return rows;
        }
        {
            Lease reader(*this);
            if (reader->readOnly(sql)) {
                reader->run(sql, params, &rows);
                return rows;
            }
        }
        transaction([&] { writer_.run(sql, params, &rows); });
        return rows;
    }

    void transaction(const std::function<void()>& work) override {
        if (onWriter()) return nested(work);
        Job job{&work, {}, std::chrono::steady_clock::now()};
        auto done = job.done.get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(&job);
        }
        wake_.notify_one();
        done.get();  // returns once committed; rethrows what undid it
    }

private:
    struct Job {
        const std::function<void()>* work;
        std::promise<void> done;
        std::chrono::steady_clock::time_point queued;
    };

    /// A read connection taken from the pool for one statement.
    class Lease {
    public:
        explicit Lease(SqliteDb& db) : db_(db) {
            {
                std::lock_guard lock(db_.readersMutex_);
                if (!db_.readers_.empty()) {
                    conn_ = std::move(db_.readers_.back());
                    db_.readers_.pop_back();
                }
            }
            if (!conn_) {  // opened outside the lock: other readers need not wait for it
                conn_ = std::make_unique<SqliteConn>(db_.file_, false);
                // More than the default 2 MiB, so that a quiet stretch reads the upper levels of
                // the indexes from memory. Less than the writer's: there may be a reader for each
                // worker, and each drops its cache whenever a commit has happened since its last
                // read (WAL), so under steady writes a bigger one would hold nothing longer.
                conn_->raw("PRAGMA cache_size=-16384");
            }
        }
        ~Lease() {
            std::lock_guard lock(db_.readersMutex_);
            db_.readers_.push_back(std::move(conn_));
        }
        SqliteConn* operator->() { return conn_.get(); }

    private:
        SqliteDb& db_;
        std::unique_ptr<SqliteConn> conn_;
    };

    bool onWriter() const { return writing_ == this; }

    /// A statement of the writer's transaction control, kept prepared: each request takes a
    /// savepoint and its release, on the one thread every write waits for.
    void control(const char* sql) { writer_.run(sql, {}, nullptr); }

    /// A transaction inside one already open on the writer: a savepoint of its own.
    void nested(const std::function<void()>& work) {
        control("SAVEPOINT nested");
        try {
            work();
        } catch (...) {
            control("ROLLBACK TO nested");
            control("RELEASE nested");
            throw;
        }
        control("RELEASE nested");
    }

    void writeLoop() {
        writing_ = this;
        // Named, so that its share of the CPU can be told apart (top -H, the server bench).
        pthread_setname_np(pthread_self(), "db-writer");
        for (;;) {
            std::vector<Job*> group;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                while (!queue_.empty() && group.size() < kMaxGroup) {
                    group.push_back(queue_.front());
                    queue_.pop_front();
                }
            }
            commit(group);
        }
    }

    /// Runs `group` in one transaction, each job in its savepoint, then answers every job.
    void commit(const std::vector<Job*>& group) {
        std::vector<std::exception_ptr> errors(group.size());
        std::exception_ptr lost;  // set when the whole transaction is gone
        try {
            control("BEGIN IMMEDIATE");
        } catch (...) {
            lost = std::current_exception();
        }
        for (std::size_t i = 0; i < group.size() && !lost; ++i) {
            try {
                control("SAVEPOINT request");
                (*group[i]->work)();
                control("RELEASE request");
            } catch (...) {
                errors[i] = std::current_exception();
                try {
                    // Some failures (out of disk, I/O) make SQLite end the transaction itself.
                    if (writer_.autocommit()) throw DbError("the storage gave up the transaction");
                    control("ROLLBACK TO request");
                    control("RELEASE request");
                } catch (...) {
                    lost = std::current_exception();
                }
            }
        }
        if (!lost) {
            try {
                control("COMMIT");
            } catch (...) {
                lost = std::current_exception();
            }
        }
        if (lost && !writer_.autocommit()) {
            try {
                writer_.raw("ROLLBACK");
            } catch (...) {
            }
        }
        metrics::commit(group.size(),
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - group.front()->queued).count());
        Answers answers;
        for (std::size_t i = 0; i < group.size(); ++i) answers.emplace_back(group[i], errors[i] ? errors[i] : lost);
        {
            std::lock_guard lock(answerMutex_);
            answering_.push_back(std::move(answers));
        }
        answerWake_.notify_one();
    }

    /// What became of each job of a committed group: nothing (done), or the error that undid it.
    using Answers = std::vector<std::pair<Job*, std::exception_ptr>>;

    /// Answers the committed groups: waking each waiting caller is a system call, and the writer
    /// would otherwise make one a transaction before it could start on the next group (on a
    /// single core the woken caller may even take the writer's turn).
    void answerLoop() {
        for (;;) {
            std::deque<Answers> ready;
            {
                std::unique_lock lock(answerMutex_);
                answerWake_.wait(lock, [this] { return answersDone_ || !answering_.empty(); });
                if (answering_.empty()) return;
                ready.swap(answering_);
            }
            for (auto& answers : ready)
                for (auto& [job, error] : answers) {
                    if (error)
                        job->done.set_exception(error);
                    else
                        job->done.set_value();
                }
        }
    }

    static thread_local const SqliteDb* writing_;

    const std::string file_;
    SqliteConn writer_;  // used only on the writer thread
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::thread thread_;
    std::mutex answerMutex_;
    std::condition_variable answerWake_;
    std::deque<Answers> answering_;
    bool answersDone_ = false;
    std::thread answerer_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<SqliteConn>> readers_;
};

thread_local const SqliteDb* SqliteDb::writing_ = nullptr;

}  // namespace

std::unique_ptr<Db> open_sqlite(const std::string& file) {
    return std::make_unique<SqliteDb>(file);
}

}  // namespace web
