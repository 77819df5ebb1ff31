#pragma once
// A call whose answer must not be lost in a blink of the game server: a call that fails is
// made again after a growing pause until it is answered or the stated time is up.

#include <functional>
#include <string>

#include "runtime/value.hpp"

struct RetryPolicy {
    double firstPauseMs = 1000;  ///< then twice as long each time
    double longestPauseMs = 8000;
    /// From the first failure; past it the caller hears `on_give_up` (0: never gives up).
    double giveUpAfterMs = 0;
    /// False: the call runs unseen, without the blocking overlay.
    bool overlay = true;
};

struct RetryHandlers {
    std::function<void(const rt::Record&)> answered;
    /// Before each pause: the screen says it is reconnecting.
    std::function<void()> retrying;
    std::function<void()> gaveUp;
    /// Asked before each new attempt: a call whose asker has gone (a table left) is made no
    /// more, and nothing further is heard of it. Unset: always wanted.
    std::function<bool()> stillWanted;
};

/// Calls `path` with `record` (through call_once) until an answer comes. The handlers run on
/// the app's thread, also when whoever asked is gone (they hold only what they captured).
void call_retrying(const std::string& path, const rt::Record& record, RetryHandlers handlers, RetryPolicy policy = {});

/// Whether a call to `path` made here is still waiting for its answer (or pausing to retry).
bool call_retrying_pending(const std::string& path);

/// What a screen says while a call is made again.
inline const char* kReconnecting = "Reconnecting…";
