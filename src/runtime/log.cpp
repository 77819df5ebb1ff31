#include "runtime/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace rt::log {

namespace {
Level g_level = Level::Info;
int g_fd = -1;
std::mutex g_mutex;  // the servers log from their own threads
}  // namespace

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

void write(Level l, const std::string& line) {
    if (static_cast<int>(l) > static_cast<int>(g_level)) return;
    static const char* names[] = {"error", "info", "debug"};
    std::string out = std::string("[") + names[static_cast<int>(l)] + "] " + line + "\n";
    std::lock_guard lock(g_mutex);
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

std::string redacted(const Value& v) {
    if (v.is_record()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, item] : v.as_record().fields()) {
            out += (first ? "" : ",") + k + ":" + (isSecretKey(k) ? std::string("***") : redacted(item));
            first = false;
        }
        return out + "}";
    }
    if (v.is_list()) {
        std::string out = "[";
        bool first = true;
        for (const auto& item : v.as_list()) {
            out += (first ? "" : ",") + redacted(item);
            first = false;
        }
        return out + "]";
    }
    return to_text(v);
}

}  // namespace rt::log
