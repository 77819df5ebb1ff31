#pragma once
// SIGTERM and SIGINT as a stop request: blocked in every thread (call this before starting
// any) and waited for by the main thread, which then stops the server in order.

#include <string>

namespace ops {

void block_stop_signals();
/// Waits for SIGTERM or SIGINT; gives its name.
std::string wait_for_stop_signal();

}  // namespace ops
