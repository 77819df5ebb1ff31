#include "schema_versions.hpp"

namespace web {

const std::vector<Migration>& schema_migrations() {
    static const std::vector<Migration> m = {
        // The order a player's sessions were opened in: the oldest is trimmed first. Sessions
        // older than the column count as opened first (0).
        {2, {"ALTER TABLE sessions ADD COLUMN opened_seq BIGINT NOT NULL DEFAULT 0"}},
        // A solitaire round's deal stays on the host: the last log it was shown for a reveal,
        // and after how many tokens it answered each reveal.
        {3,
         {"ALTER TABLE solitaire_rounds ADD COLUMN shown TEXT NOT NULL DEFAULT ''",
          "ALTER TABLE solitaire_rounds ADD COLUMN reveal_points TEXT NOT NULL DEFAULT ''"}},
    };
    return m;
}

int migrate_schema(Db& db, bool postgres, const std::vector<Migration>& migrations) {
    int newest = migrations.empty() ? 1 : migrations.back().version;
    int at = 0;
    db.transaction([&] {
        if (postgres) db.exec("SELECT pg_advisory_xact_lock(7262012)");
        db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        auto rows = db.query("SELECT MAX(version) FROM schema_version");
        // No row: a database made before versions were kept, or a new one; either way the tables
        // are those of version 1 (made idempotently just before).
        at = rows.empty() || rows[0].null(0) ? 0 : static_cast<int>(rows[0].integer(0));
        if (at > newest)
            throw DbError("the database's schema is version " + std::to_string(at) + ", newer than this server's " +
                          std::to_string(newest) + ": run a server at least as new (see the README's upgrade steps)");
        if (at == 0) {
            db.exec("INSERT INTO schema_version (version) VALUES (1)");
            at = 1;
        }
    });
    for (const Migration& m : migrations) {
        if (m.version <= at) continue;
        db.transaction([&] {
            if (postgres) db.exec("SELECT pg_advisory_xact_lock(7262012)");
            // Another server may have applied it since.
            auto rows = db.query("SELECT MAX(version) FROM schema_version");
            if (!rows.empty() && !rows[0].null(0) && rows[0].integer(0) >= m.version) return;
            for (const auto& stmt : m.statements) db.exec(stmt);
            db.exec("UPDATE schema_version SET version = ?", {std::int64_t{m.version}});
        });
        at = m.version;
    }
    return at;
}

}  // namespace web
