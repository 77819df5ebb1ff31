#pragma once
// One settings layer a server: a JSON file (--config) and flags, both through the same CLI11
// options, so that every value — wherever it came from — passes the same checks and a bad one
// stops the start with its name, its value and what is allowed.

#include <CLI/CLI.hpp>
#include <string>

#include "admin_server.hpp"

namespace ops {

/// What both servers take: the operator's port, the stop's grace and the log's detail.
struct CommonSettings {
    AdminConfig admin;
    /// On SIGTERM, how long requests in hand may take to be answered.
    int stopGraceMs = 10000;
    bool verbose = false;
};

/// Adds --config FILE alone: a JSON object of option → value. `others_allowed`: settings this
/// program does not have are passed over (a tool reading a server's file) rather than refused.
void add_settings_file(CLI::App& cli, bool others_allowed);

/// Adds --config FILE (a JSON object of option → value; keys as the long options, with '-' or
/// '_'), --version, and the CommonSettings options. `admin_port`: the admin port's default.
void add_common_settings(CLI::App& cli, CommonSettings& s, const std::string& program, int admin_port);

/// A TCP port; `none_allowed` admits -1 ("none") as well.
CLI::Validator port_number(bool none_allowed = false);
/// "http://host:port" (plain HTTP: what the peer is spoken to in).
CLI::Validator http_address();
/// A listening address: an IPv4 or IPv6 literal.
CLI::Validator ip_address();

}  // namespace ops
