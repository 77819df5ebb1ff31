#pragma once
// The usual way to talk to the game server: one call with a handler of its own, gone when the
// call ends, whatever way it ends.

#include <functional>
#include <string>

#include "runtime/value.hpp"

/// Calls `path` with `record`; `on_answer` runs once, with Globe.self.amf_obj, when this call's
/// answer comes. When the call brings no answer (no connection, a time-out, a fault),
/// `on_failure` runs instead, if given. Answers and failures of other calls never reach either.
/// `overlay` false: the call runs unseen (no blocking overlay), as a reveal during play does.
void call_once(const std::string& path, const rt::Record& record, std::function<void(const rt::Record&)> on_answer,
               std::function<void()> on_failure = {}, bool overlay = true);
