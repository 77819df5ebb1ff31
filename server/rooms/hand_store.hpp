#pragma once
// The room server's own SQLite file: the hands whose stakes may be at the web host and are not
// settled yet, the reports that wait for the web host, and the reports it would not book (the
// dead letters). Written on the world's thread, each change synced before it returns; a write
// that fails is logged loudly and the hands go on in memory.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "world.hpp"

namespace web {
class SqliteConn;
}

namespace roomserver {

struct StoredReport {
    std::string handId, body;
};

class HandStore {
public:
    /// `file` empty: an in-memory store (nothing survives the process).
    explicit HandStore(const std::string& file);
    ~HandStore();

    /// A hand whose stakes are being asked for: until it is reported, a restart voids it.
    void openHand(const HandReport& hand);
    /// The hand's stakes were never taken: nothing to return.
    void forgetHand(const std::string& handId);
    /// The report is kept and the hand no longer open, in one step.
    void saveReport(const std::string& handId, const std::string& body);
    void delivered(const std::string& handId);
    void deadLetter(const std::string& handId, const std::string& body, const std::string& why);

    std::vector<HandReport> openHands();
    std::vector<StoredReport> unsentReports();
    std::size_t deadLetters();

private:
    void exec(const std::string& sql, const std::vector<std::string>& params);
    void inTransaction(const char* what, const std::function<void()>& work);
    /// A write that fails is logged, never thrown into the world's thread.
    void guarded(const char* what, const std::function<void()>& work);
    std::unique_ptr<web::SqliteConn> db_;
};

}  // namespace roomserver
