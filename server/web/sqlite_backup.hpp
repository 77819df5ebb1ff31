#pragma once
// A copy of a live SQLite database, taken while the server runs (SQLite's online backup: pages
// copied a batch at a time, starting over when a writer changes them mid-copy).

#include <string>

namespace web {

/// Copies `database` into `target`, a new file readable by its owner only. Throws DbError when
/// `target` exists or the copy fails (nothing is left at `target` then).
void backup_sqlite(const std::string& database, const std::string& target);

/// Creates `file` readable and writable by its owner only, or narrows an existing one (and its
/// -wal and -shm files) to that: the database holds password hashes and sessions.
void make_private_file(const std::string& file);

}  // namespace web
