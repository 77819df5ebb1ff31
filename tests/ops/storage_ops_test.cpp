// The database as an operator handles it: private files, a schema version with ordered
// migrations (a newer schema refused), and a backup taken while the server writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "db.hpp"
#include "schema_versions.hpp"
#include "sqlite_backup.hpp"
#include "support/temp_dir.hpp"
#include "web_server.hpp"

namespace fs = std::filesystem;

namespace {

web::WebConfig sqlite_in(const fs::path& dir) {
    web::WebConfig c;
    c.dataDir = dir;
    return c;
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

std::int64_t version_of(web::Db& db) {
    return db.query("SELECT MAX(version) FROM schema_version").at(0).integer(0);
}

TEST(StorageOps, DatabaseFilesAreTheOwnersOnly) {
    TempDir dir;
    ::umask(022);  // what a careless service manager leaves
    {
        auto db = web::open_storage(sqlite_in(dir.path() / "d"));
        db->exec("INSERT INTO schema_version (version) VALUES (1)");  // something in the WAL
        for (const char* f : {"orvanta.db", "orvanta.db-wal", "orvanta.db-shm"})
            if (fs::exists(dir.path() / "d" / f)) EXPECT_EQ(mode_of(dir.path() / "d" / f), 0600u) << f;
        EXPECT_EQ(mode_of(dir.path() / "d"), 0700u);
    }
    // A file an older build left readable by all is narrowed at the next start.
    ::chmod((dir.path() / "d" / "orvanta.db").c_str(), 0644);
    auto db = web::open_storage(sqlite_in(dir.path() / "d"));
    EXPECT_EQ(mode_of(dir.path() / "d" / "orvanta.db"), 0600u);
}

TEST(StorageOps, MigrationsRunOnceInOrderAndANewerSchemaIsRefused) {
    TempDir dir;
    auto db = web::open_storage(sqlite_in(dir.path()));
    const int built = web::schema_migrations().empty() ? 1 : web::schema_migrations().back().version;
    EXPECT_EQ(version_of(*db), built) << "a new database starts at this build's version";

    // Two further migrations after this build's own.
    std::vector<web::Migration> two_three = web::schema_migrations();
    two_three.push_back({built + 1, {"CREATE TABLE m (step INTEGER)", "INSERT INTO m VALUES (2)"}});
    two_three.push_back({built + 2, {"INSERT INTO m VALUES (3)"}});
    EXPECT_EQ(web::migrate_schema(*db, false, two_three), built + 2);
    EXPECT_EQ(web::migrate_schema(*db, false, two_three), built + 2) << "a second start applies nothing again";
    auto steps = db->query("SELECT step FROM m ORDER BY rowid");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].integer(0), 2);
    EXPECT_EQ(steps[1].integer(0), 3);

    // A migration that fails leaves the schema at the last one that ran, whole.
    std::vector<web::Migration> broken = two_three;
    broken.push_back({built + 3, {"INSERT INTO m VALUES (4)", "INSERT INTO no_such_table VALUES (1)"}});
    EXPECT_THROW(web::migrate_schema(*db, false, broken), web::DbError);
    EXPECT_EQ(version_of(*db), built + 2);
    EXPECT_TRUE(db->query("SELECT step FROM m WHERE step = 4").empty());
}

TEST(StorageOps, ANewerSchemaStopsTheStartWithWhatToDo) {
    TempDir dir;
    web::open_storage(sqlite_in(dir.path()))->exec("UPDATE schema_version SET version = 99");
    try {
        web::open_storage(sqlite_in(dir.path()));
        FAIL() << "a schema of version 99 was opened";
    } catch (const web::DbError& e) {
        const int built = web::schema_migrations().empty() ? 1 : web::schema_migrations().back().version;
        EXPECT_NE(std::string(e.what()).find("version 99, newer than this server's " + std::to_string(built)),
                  std::string::npos)
            << e.what();
    }
    // Through the server, the start fails with the same words.
    web::WebServer server(sqlite_in(dir.path()));
    auto err = server.start();
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("newer than this server's"), std::string::npos) << *err;
}

TEST(StorageOps, BackupOfALiveDatabaseHoldsWhatWasCommittedAndIsPrivate) {
    TempDir dir;
    auto db = web::open_storage(sqlite_in(dir.path() / "d"));
    db->exec("CREATE TABLE t (k INTEGER)");
    for (int i = 0; i < 1000; ++i) db->exec("INSERT INTO t VALUES (?)", {std::int64_t{i}});
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; writing; ++i) db->exec("INSERT INTO t VALUES (?)", {std::int64_t{-1}});
    });
    const fs::path copy = dir.path() / "copy.db";
    web::backup_sqlite((dir.path() / "d" / "orvanta.db").string(), copy.string());
    writing = false;
    writer.join();
    EXPECT_EQ(mode_of(copy), 0600u);
    EXPECT_FALSE(fs::exists(copy.string() + "-wal"));
    {
        auto restored = web::open_storage(sqlite_in(dir.path() / "restored"));
        restored.reset();
        fs::copy_file(copy, dir.path() / "restored" / "orvanta.db", fs::copy_options::overwrite_existing);
        fs::remove(dir.path() / "restored" / "orvanta.db-wal");
        fs::remove(dir.path() / "restored" / "orvanta.db-shm");
        auto back = web::open_storage(sqlite_in(dir.path() / "restored"));
        EXPECT_EQ(back->query("SELECT COUNT(*) FROM t WHERE k >= 0").at(0).integer(0), 1000);
        EXPECT_EQ(version_of(*back), web::schema_migrations().empty() ? 1 : web::schema_migrations().back().version);
    }
    // Never over an existing file, and never from a database that is not there.
    EXPECT_THROW(web::backup_sqlite((dir.path() / "d" / "orvanta.db").string(), copy.string()), web::DbError);
    EXPECT_THROW(web::backup_sqlite((dir.path() / "none.db").string(), (dir.path() / "c2.db").string()), web::DbError);
    EXPECT_FALSE(fs::exists(dir.path() / "c2.db"));
}

}  // namespace
