#pragma once
// Failed sign-ins, counted per subject in the database, so that every web host sharing it
// holds a guesser back alike. Subjects: one account as guessed from one address (the guesser
// is slowed, the owner elsewhere is not), and one account from everywhere (guessing spread over
// many addresses). An attempt is reserved as a failure before its hash runs and given back when
// the password was right, so simultaneous guesses meet the same bound as one after another.
// A subject back at no failures leaves the table, and one past its window is swept away, so the
// table holds only the guessing of the last day.

#include <cstdint>
#include <string>

#include "db.hpp"

namespace web::throttle {

/// Failures a subject may have before each further one makes it wait.
struct Policy {
    std::int64_t freeFailures;
};
/// One account guessed from one address.
inline constexpr Policy kAccountFromAddress{5};
/// One account, whatever the address: only a guessing spread over many addresses comes near it.
inline constexpr Policy kAccountAnywhere{100};
/// The longest wait one failure can bring.
inline constexpr std::int64_t kMaxWaitSeconds = 15 * 60;
/// Failures this old are forgotten.
inline constexpr std::int64_t kForgetAfterSeconds = 24 * 3600;

/// Seconds the `failures`-th failure makes a subject wait: none within the free ones, then
/// 1, 2, 4, ... up to kMaxWaitSeconds.
std::int64_t wait_after(std::int64_t failures, const Policy& policy);

/// The subjects of a sign-in of the account `account_key` from `address` ("" for calls from within).
struct Subjects {
    std::string accountFromAddress, accountAnywhere;
    Subjects(const std::string& account_key, const std::string& address);
};

/// Inside the caller's transaction: 0 and the attempt counted as a failure of every subject
/// when it may be made now, otherwise the seconds until it may (and nothing counted).
std::int64_t reserve(Db& db, const Subjects& s, std::int64_t now);
/// The password was right: the guesses from this address are forgotten and the reservation on
/// the account as a whole is given back.
void succeeded(Db& db, const Subjects& s, std::int64_t now);
/// The attempt was turned away before its password was checked (the server was busy): it was
/// no guess, and its reservation is given back on every subject.
void given_back(Db& db, const Subjects& s, std::int64_t now);
/// Deletes subjects whose last failure is past kForgetAfterSeconds (they count as none), in
/// at most `batches` statements of about a thousand each (the rest wait for the next sweep).
void forget_old(Db& db, std::int64_t now, int batches = 100);

}  // namespace web::throttle
