#pragma once
// The free-form debug trace. Secrets never reach it: records are logged through redacted().

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/value.hpp"

namespace rt::log {

enum class Level { Error = 0, Info = 1, Debug = 2 };

/// Lines at or below `level` are written (stderr and the log file).
void setLevel(Level level);
Level level();
/// Also appends every line to this file (created with user-only permissions).
void setFile(const std::string& path);

/// Sends every line here instead of stderr (the servers' time-stamped log); the log file, if
/// any, still gets it. An empty function restores stderr.
void setSink(std::function<void(Level, const std::string&)> sink);

/// Whether lines of `level` are written; check it before building an expensive line.
bool enabled(Level level);

void write(Level level, const std::string& line);
inline void error(const std::string& line) {
    write(Level::Error, line);
}
inline void info(const std::string& line) {
    write(Level::Info, line);
}
inline void debug(const std::string& line) {
    write(Level::Debug, line);
}
/// A debug line built only when debug lines are written: `build()` gives the text.
template <class Build>
void debugLazy(Build&& build) {
    if (enabled(Level::Debug)) write(Level::Debug, build());
}

/// An event line an operator can filter on: `event key=value ...`, a value quoted (with \" and
/// \\ escaped, control characters as \xNN) when it holds a space, a quote or anything odd.
std::string event(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string>> fields);

/// Whether a record key holds a secret (passwords, tokens) that must never be shown.
bool isSecretKey(const std::string& key);
/// Text form of a value with every secret field replaced by "***", at any depth. Bounded
/// whatever the value: at most a few hundred values and kRedactedMaxChars characters are
/// shown (a request's graph can stand for millions), the rest elided as "...".
std::string redacted(const Value& v);
inline constexpr std::size_t kRedactedMaxChars = 2000;

}  // namespace rt::log
