#pragma once
// The servers' log: one line an event on stderr, "2026-12-26T01:02:03.456Z info event key=value".
// stderr is what the service manager (or the container runtime) collects, so the same lines
// reach the journal under systemd and `docker logs` in a container.

namespace ops {

/// Routes every log line of the process through the time-stamped writer; debug lines too when
/// `verbose`.
void use_server_log(bool verbose);

}  // namespace ops
