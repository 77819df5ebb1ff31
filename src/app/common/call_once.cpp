/*
 * Splits the gateway's single callback, whose record pointer is null on failure, into two
 * handlers.
 */
#include "common/call_once.hpp"

#include "common/Globe.hpp"

void call_once(const std::string& path, const rt::Record& record, std::function<void(const rt::Record&)> on_answer,
               std::function<void()> on_failure, bool overlay) {
    Globe::self().amf_instance.functioncall(
        path, record, [on_answer = std::move(on_answer), on_failure = std::move(on_failure)](const rt::Record* answer) {
            // on_answer is called unchecked, so it must be set.
            if (answer)
                on_answer(*answer);
            else if (on_failure)
                on_failure();
        },
        overlay);
}
