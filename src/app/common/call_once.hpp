#pragma once
// The usual way to talk to the game server: attach a handler, make the call, and let the
// handler detach itself on the first answer it hears, whatever that answer is.

#include <functional>
#include <string>

#include "runtime/value.hpp"

/// Calls `path` with `record`; `on_answer` runs once, with Globe.self.amf_obj, on the next
/// answer the gateway announces. With `on_failure`, a failed call the gateway announces first
/// runs that instead (and the handler stops waiting).
void call_once(const std::string& path, const rt::Record& record, std::function<void(const rt::Record&)> on_answer,
               std::function<void()> on_failure = {});
