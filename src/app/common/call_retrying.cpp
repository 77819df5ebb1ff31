#include "common/call_retrying.hpp"

#include <algorithm>
#include <memory>
#include <set>

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "runtime/runtime.hpp"

namespace {
std::multiset<std::string>& pending() {
    static std::multiset<std::string> p;
    return p;
}
void settled(const std::string& path) {
    if (auto it = pending().find(path); it != pending().end()) pending().erase(it);
}

struct Attempt : std::enable_shared_from_this<Attempt> {
    std::string path;
    rt::Record record;
    RetryHandlers handlers;
    RetryPolicy policy;
    double pauseMs = 0;
    double waitedMs = 0;

    void go() {
        auto self = shared_from_this();
        call_once(
            path, record,
            [self](const rt::Record& a) {
                settled(self->path);
                self->handlers.answered(a);
            },
            [self] { self->failed(); }, policy.overlay);
    }

    void failed() {
        rt::Clip* root = Globe::self().realStage;
        rt::Runtime* rt = root ? root->runtime() : nullptr;
        bool timeUp = policy.giveUpAfterMs > 0 && waitedMs >= policy.giveUpAfterMs;
        if (!rt || timeUp) {
            settled(path);
            if (handlers.gaveUp) handlers.gaveUp();
            return;
        }
        pauseMs = pauseMs == 0 ? policy.firstPauseMs : std::min(pauseMs * 2, policy.longestPauseMs);
        waitedMs += pauseMs;
        if (handlers.retrying) handlers.retrying();
        rt->delayedCall(pauseMs, [self = shared_from_this()] {
            if (self->handlers.stillWanted && !self->handlers.stillWanted()) return settled(self->path);
            self->go();
        });
    }
};
}  // namespace

bool call_retrying_pending(const std::string& path) {
    return pending().count(path) > 0;
}

void call_retrying(const std::string& path, const rt::Record& record, RetryHandlers handlers, RetryPolicy policy) {
    auto a = std::make_shared<Attempt>();
    a->path = path;
    a->record = record;
    a->handlers = std::move(handlers);
    a->policy = policy;
    pending().insert(path);
    a->go();
}
