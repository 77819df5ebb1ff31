#pragma once
// Balances and their ledger: every coin a service moves goes through here, one row a change.

#include <cstdint>
#include <functional>
#include <string>

#include "db.hpp"

namespace web {

class Ledger {
public:
    /// `now` gives the seconds since the epoch each row is stamped with.
    Ledger(Db& db, const std::function<std::int64_t()>& now) : db_(db), now_(now) {}
    /// Changes a balance with its ledger row (inside the caller's transaction); false when it
    /// would go below zero or above the house maximum, and then nothing is written.
    bool move(std::int64_t player, std::int64_t delta, const std::string& reason, const std::string& ref);
    /// Pays `amount` (move); a balance at the house maximum refuses the whole call.
    void credit(std::int64_t player, std::int64_t amount, const std::string& reason, const std::string& ref);

private:
    Db& db_;
    const std::function<std::int64_t()>& now_;
};

}  // namespace web
