#include "common/call_retrying.hpp"

#include <algorithm>
#include <memory>
#include <set>

#include "common/app_runtime.hpp"
#include "common/call_once.hpp"
#include "runtime/runtime.hpp"

namespace {
// The calls still waiting, kept by the runtime whose clock paces their retries: they end with
// it, so an app started again on a new runtime (tests start many in one process) waits on none.
struct PendingRetries {
    std::multiset<std::string> paths;
};

PendingRetries* pending_of(rt::Runtime* rt) {
    if (!rt) return nullptr;
    if (!rt->service<PendingRetries>()) rt->provide(std::make_shared<PendingRetries>());
    return rt->service<PendingRetries>();
}

struct Attempt : std::enable_shared_from_this<Attempt> {
    std::string path;
    rt::Record record;
    rt::Runtime* rt = nullptr;  ///< none: there is no app to wait in, so the first failure gives up
    std::weak_ptr<const int> rtAlive;
    RetryHandlers handlers;
    RetryPolicy policy;
    double pauseMs = 0;
    double waitedMs = 0;

    void settled() {
        if (rtAlive.expired()) return;
        auto& paths = pending_of(rt)->paths;
        if (auto it = paths.find(path); it != paths.end()) paths.erase(it);
    }

    void go() {
        auto self = shared_from_this();
        call_once(
            path, record,
            [self](const rt::Record& a) {
                self->settled();
                self->handlers.answered(a);
            },
            [self] { self->failed(); });
    }

    void failed() {
        bool timeUp = policy.giveUpAfterMs > 0 && waitedMs >= policy.giveUpAfterMs;
        if (rtAlive.expired() || timeUp) {
            settled();
            if (handlers.gaveUp) handlers.gaveUp();
            return;
        }
        pauseMs = pauseMs == 0 ? policy.firstPauseMs : std::min(pauseMs * 2, policy.longestPauseMs);
        waitedMs += pauseMs;
        if (handlers.retrying) handlers.retrying();
        rt->delayedCall(pauseMs, [self = shared_from_this()] {
            if (self->handlers.stillWanted && !self->handlers.stillWanted()) return self->settled();
            self->go();
        });
    }
};
}  // namespace

bool call_retrying_pending(const std::string& path) {
    PendingRetries* p = pending_of(app_runtime());
    return p && p->paths.count(path) > 0;
}

void call_retrying(const std::string& path, const rt::Record& record, RetryHandlers handlers, RetryPolicy policy) {
    auto a = std::make_shared<Attempt>();
    a->path = path;
    a->record = record;
    a->handlers = std::move(handlers);
    a->policy = policy;
    a->rt = app_runtime();
    if (PendingRetries* p = pending_of(a->rt)) {
        a->rtAlive = a->rt->lifetime();
        p->paths.insert(path);
    }
    a->go();
}
