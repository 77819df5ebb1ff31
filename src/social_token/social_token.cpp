#include "social_token/social_token.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "runtime/crypto_text.hpp"

namespace social_token {

namespace {
std::string mac(const std::string& key, const std::string& message) {
    unsigned char k[crypto_auth_hmacsha256_KEYBYTES] = {};
    crypto_hash_sha256(k, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(out, reinterpret_cast<const unsigned char*>(message.data()), message.size(), k);
    return rt::to_hex(out, sizeof out);
}

std::string read_key(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string key;
    std::getline(in, key);
    return key;
}
}  // namespace

std::string sign(const std::string& key, const std::string& id, std::int64_t expires_at) {
    rt::crypto_ready();
    std::string body = id + "." + std::to_string(expires_at);
    return body + "." + mac(key, body);
}

bool verify(const std::string& key, const std::string& token, const std::string& id, std::int64_t now) {
    rt::crypto_ready();
    if (key.empty()) return false;
    auto last = token.rfind('.');
    if (last == std::string::npos) return false;
    std::string body = token.substr(0, last), given = token.substr(last + 1);
    auto mid = body.rfind('.');
    if (mid == std::string::npos || body.substr(0, mid) != id) return false;
    std::int64_t expires = 0;
    const char* first = body.data() + mid + 1;
    const char* end = body.data() + body.size();
    auto [ptr, ec] = std::from_chars(first, end, expires);
    if (ec != std::errc() || ptr != end) return false;
    if (expires < now || expires - now > kMaxLifetimeSeconds + kClockSkewSeconds) return false;
    std::string want = mac(key, body);
    return given.size() == want.size() && sodium_memcmp(given.data(), want.data(), want.size()) == 0;
}

std::string load_or_create_key(const std::filesystem::path& file) {
    rt::crypto_ready();
    if (std::string key = read_key(file); !key.empty()) return key;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string key = rt::random_hex(32);
    // Written whole under a temporary name, then linked into place: a second process starting
    // at the same moment never reads half a key, and the one that loses uses the winner's.
    std::filesystem::path temp = file;
    temp += ".new" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the social key in " + file.string());
    std::string line = key + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), file.c_str()) == 0;
    ::unlink(temp.c_str());
    if (linked) return key;
    if (std::string other = read_key(file); !other.empty()) return other;
    throw std::runtime_error("cannot write the social key to " + file.string());
}

}  // namespace social_token
