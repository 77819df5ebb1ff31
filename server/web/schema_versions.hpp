#pragma once
// The schema's version, kept in the database: changes that cannot be written idempotently go in
// ordered migrations, each applied once, in its own transaction with the version it reaches.
// The tables themselves (schema.hpp) are created idempotently at every start, before these run,
// so a `CREATE ... IF NOT EXISTS` added there needs no migration.

#include <string>
#include <vector>

#include "db.hpp"

namespace web {

struct Migration {
    int version;  ///< what the schema is once it has run; ascending from 2
    std::vector<std::string> statements;
};

/// This build's migrations, oldest first. Version 1 is the tables as schema.hpp makes them.
const std::vector<Migration>& schema_migrations();

/// Brings `db` to the newest version in `migrations` (1 when there are none) and gives it.
/// Throws DbError, changing nothing, when the database carries a version newer than that: a
/// newer server wrote it, and this one would misread it. `postgres`: several servers may start
/// at once, so the work is serialised under an advisory lock.
int migrate_schema(Db& db, bool postgres, const std::vector<Migration>& migrations = schema_migrations());

}  // namespace web
