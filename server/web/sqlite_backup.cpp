#include "sqlite_backup.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "db.hpp"

namespace web {

void make_private_file(const std::string& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw DbError("cannot create " + file);
    ::fchmod(fd, 0600);
    ::close(fd);
    for (const char* tail : {"-wal", "-shm"}) ::chmod((file + tail).c_str(), 0600);  // absent: nothing to narrow
}

void backup_sqlite(const std::string& database, const std::string& target) {
    if (!std::filesystem::exists(database)) throw DbError("no database at " + database);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw DbError(target + " exists or cannot be created: give the backup a new file");
    ::close(fd);
    auto fail = [&](const std::string& why) {
        std::error_code ec;
        std::filesystem::remove(target, ec);
        throw DbError("backup failed: " + why);
    };
    sqlite3 *from = nullptr, *to = nullptr;
    auto closer = [](sqlite3* db) { sqlite3_close(db); };
    int rc_from = sqlite3_open_v2(database.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(closer)> from_guard(from, closer);
    if (rc_from != SQLITE_OK) fail(sqlite3_errmsg(from));
    int rc_to = sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(closer)> to_guard(to, closer);
    if (rc_to != SQLITE_OK) fail(sqlite3_errmsg(to));
    sqlite3_busy_timeout(from, 5000);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) fail(sqlite3_errmsg(to));
    int rc;
    // A batch at a time, with a pause between: the server's writer is never held up for long.
    while ((rc = sqlite3_backup_step(b, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        if (rc != SQLITE_OK) sqlite3_sleep(20);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) fail(sqlite3_errstr(rc));
    // The copy is a whole database on its own: no WAL left beside it.
    if (sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(to));
}

}  // namespace web
