#include "runtime/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace rt::log {

namespace {
std::atomic<Level> g_level = Level::Info;
int g_fd = -1;
std::mutex g_mutex;  // the servers log from their own threads
std::function<void(Level, const std::string&)> g_sink;
}  // namespace

void setSink(std::function<void(Level, const std::string&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

std::string event(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string out(name);
    for (const auto& [key, value] : fields) {
        out += ' ';
        out += key;
        out += '=';
        bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
            return c > ' ' && c != '"' && c != '\\' && c != '=' && c < 0x7f;
        });
        if (plain) {
            out += value;
            continue;
        }
        out += '"';
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < ' ' || c == 0x7f) {
                static const char* hex = "0123456789abcdef";
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);  // UTF-8 passes as it is
            }
        }
        out += '"';
    }
    return out;
}

void setLevel(Level l) {
    g_level = l;
}
Level level() {
    return g_level;
}

void setFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    if (g_fd >= 0) ::close(g_fd);
    g_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

bool enabled(Level l) {
    return static_cast<int>(l) <= static_cast<int>(g_level.load());
}

void write(Level l, const std::string& line) {
    if (!enabled(l)) return;
    static const char* names[] = {"error", "info", "debug"};
    std::string out = std::string("[") + names[static_cast<int>(l)] + "] " + line + "\n";
    std::lock_guard lock(g_mutex);
    if (g_sink)
        g_sink(l, line);
    else
        std::fputs(out.c_str(), stderr);
    if (g_fd >= 0) {
        ssize_t ignored = ::write(g_fd, out.data(), out.size());
        (void)ignored;
    }
}

bool isSecretKey(const std::string& key) {
    std::string k = key;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    return k == "pass" || k.find("password") != std::string::npos || k.find("token") != std::string::npos ||
           k.find("secret") != std::string::npos;
}

namespace {
constexpr int kRedactedMaxDepth = 8;
constexpr std::size_t kRedactedMaxValues = 300;

/// Appends `v` to `out` while `values` lasts and `out` is short enough.
void redact_into(std::string& out, const Value& v, int depth, std::size_t& values) {
    if (values == 0 || out.size() >= kRedactedMaxChars) {
        out += "...";
        return;
    }
    --values;
    if (!v.is_record() && !v.is_list()) {
        std::string text = to_text(v);
        std::size_t room = kRedactedMaxChars - out.size();
        out += text.size() <= room ? text : text.substr(0, room) + "...";
        return;
    }
    if (depth >= kRedactedMaxDepth) {
        out += v.is_record() ? "{...}" : "[...]";
        return;
    }
    bool first = true;
    if (v.is_record()) {
        out += '{';
        for (const auto& [k, item] : v.as_record().fields()) {
            if (!first) out += ',';
            first = false;
            if (values == 0 || out.size() >= kRedactedMaxChars) {
                out += "...";
                break;
            }
            out += k.size() <= 64 ? k : k.substr(0, 64) + "...";
            out += ':';
            if (isSecretKey(k))
                out += "***";
            else
                redact_into(out, item, depth + 1, values);
        }
        out += '}';
        return;
    }
    out += '[';
    for (const auto& item : v.as_list()) {
        if (!first) out += ',';
        first = false;
        if (values == 0 || out.size() >= kRedactedMaxChars) {
            out += "...";
            break;
        }
        redact_into(out, item, depth + 1, values);
    }
    out += ']';
}
}  // namespace

std::string redacted(const Value& v) {
    std::string out;
    std::size_t values = kRedactedMaxValues;
    redact_into(out, v, 0, values);
    return out;
}

}  // namespace rt::log
