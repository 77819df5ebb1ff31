#pragma once
// A server's run once its settings are read, the same for both servers: it starts, then the
// operator's port beside it; it says where it listens, then runs until SIGTERM or SIGINT and
// stops in order. Call block_stop_signals() before making the server (its threads must not
// take the signal).

#include <functional>
#include <iostream>
#include <string>

#include "admin_server.hpp"
#include "runtime/log.hpp"
#include "stop_signal.hpp"

namespace ops {

/// Gives the process's exit code: 1 when the server or the admin port cannot start, else 0
/// after the stop. `announce` writes the server's own address line.
template <class Server>
int serve_until_stopped(Server& server, const AdminConfig& adminConfig, const std::function<void()>& announce) {
    if (auto err = server.start()) {
        std::cerr << *err << "\n";
        return 1;
    }
    AdminServer admin(adminConfig, [&server] { return server.unready(); });
    if (auto err = admin.start()) {
        std::cerr << *err << "\n";
        return 1;
    }
    announce();
    if (admin.port() > 0) std::cout << "admin on http://" << adminConfig.host << ":" << admin.port() << std::endl;
    std::string signal = wait_for_stop_signal();
    rt::log::info(rt::log::event("stop_requested", {{"signal", signal}}));
    server.stop();
    admin.stop();
    return 0;
}

}  // namespace ops
