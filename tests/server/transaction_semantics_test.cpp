// What a transaction promises, on both databases: all of it or none of it, whichever statement
// fails and however the driver batches the statements it sends (PostgreSQL sends writes with the
// next query, in one pipeline, so these cases reach the error paths of that batching too).
#include <gtest/gtest.h>

#include "support/web_fixture.hpp"

namespace {

class TransactionTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            std::string conninfo = fresh_pg_schema();
            if (conninfo.empty()) GTEST_SKIP() << "set ORVANTA_TEST_PG to a test database (scripts/test.sh does)";
            db = web::open_postgres(conninfo);
        } else {
            db = web::open_sqlite((dir.path() / "t.db").string());
        }
        db->exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    }

public:    std::vector<std::string> bodies() {
        std::vector<std::string> out;
        for (const auto& r : db->query("SELECT body FROM notes ORDER BY id")) out.push_back(r.text(0));
        return out;
    }
    void note(std::int64_t id, const std::string& body) {
        db->exec("INSERT INTO notes (id, body) VALUES (?, ?)", {id, body});
    }

    TempDir dir;
    std::unique_ptr<web::Db> db;

protected:
};

TEST_P(TransactionTest, AFailureAnywhereUndoesEveryWriteBeforeIt) {
    struct Case {
        const char* what;
        std::function<void(TransactionTest&)> last;  ///< runs after two good writes
    };
    const std::vector<Case> cases{
        {"a write that breaks a key, nothing read after it", [](TransactionTest& t) { t.note(1, "again"); }},
        {"a write that breaks a key, then a read",
         [](TransactionTest& t) {
             t.note(1, "again");
             t.db->query("SELECT COUNT(*) FROM notes");
         }},
        {"a statement the database cannot run", [](TransactionTest& t) { t.db->exec("UPDATE no_such_table SET x = 1"); }},
        {"the caller's own error after the writes", [](TransactionTest&) { throw std::runtime_error("refused"); }},
    };
    for (const auto& c : cases) {
        EXPECT_ANY_THROW(db->transaction([&] {
            note(1, "one");
            note(2, "two");
            c.last(*this);
        })) << c.what;
        EXPECT_EQ(bodies(), std::vector<std::string>{}) << c.what;
        // The connection it ran on serves the next transaction in full.
        db->transaction([&] { note(3, "after"); });
        EXPECT_EQ(bodies(), std::vector<std::string>{"after"}) << c.what;
        db->exec("DELETE FROM notes");
    }
}

TEST_P(TransactionTest, StatementsRunInTheOrderGivenAndEachReadSeesTheWritesBeforeIt) {
    std::vector<std::int64_t> counts;
    db->transaction([&] {
        // More writes than the driver sends in one batch, with a read among them.
        for (std::int64_t i = 1; i <= 70; ++i) {
            note(i, "n" + std::to_string(i));
            if (i % 25 == 0) counts.push_back(db->query("SELECT COUNT(*) FROM notes").at(0).integer(0));
        }
        db->exec("UPDATE notes SET body = 'changed' WHERE id = 70");
        counts.push_back(db->query("SELECT COUNT(*) FROM notes WHERE body = 'changed'").at(0).integer(0));
        // A table made inside the transaction is there for the statements after it.
        db->exec("CREATE TABLE later (v INTEGER)");
        db->exec("INSERT INTO later (v) VALUES (7)");
        counts.push_back(db->query("SELECT v FROM later").at(0).integer(0));
    });
    EXPECT_EQ(counts, (std::vector<std::int64_t>{25, 50, 1, 7}));
    EXPECT_EQ(bodies().size(), 70u);
}

TEST_P(TransactionTest, ANestedTransactionThatFailsUndoesOnlyItself) {
    db->transaction([&] {
        note(1, "outer before");
        try {
            db->transaction([&] {
                note(2, "inner");
                throw std::runtime_error("inner refused");
            });
        } catch (const std::runtime_error&) {
        }
        db->transaction([&] { note(3, "inner kept"); });
        note(4, "outer after");
    });
    EXPECT_EQ(bodies(), (std::vector<std::string>{"outer before", "inner kept", "outer after"}));
}

TEST_P(TransactionTest, AConnectionLostMidwayRunsTheTransactionAgainOnAFreshOne) {
    if (GetParam() != "postgres") GTEST_SKIP() << "connections that can be lost are PostgreSQL's";
    int attempts = 0;
    db->transaction([&] {
        ++attempts;
        note(attempts, "first write");  // held back, then sent on a dead connection
        std::string pid = db->query("SELECT pg_backend_pid()").at(0).text(0);
        if (attempts == 1) {
            PGconn* admin = PQconnectdb(std::getenv("ORVANTA_TEST_PG"));
            // Waits (up to 5 s) until that server process has ended.
            PQclear(PQexec(admin, ("SELECT pg_terminate_backend(" + pid + ", 5000)").c_str()));
            PQfinish(admin);
        }
        note(100 + attempts, "second write");
        db->query("SELECT COUNT(*) FROM notes");
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"first write", "second write"})) << "once each, from the second try";
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM notes WHERE id IN (2, 102)").at(0).integer(0), 2);
}

INSTANTIATE_TEST_SUITE_P(Storage, TransactionTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
