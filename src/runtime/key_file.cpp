#include "runtime/key_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "runtime/crypto_text.hpp"

namespace rt {

namespace {
std::string read_key(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string key;
    std::getline(in, key);
    return key;
}
}  // namespace

std::string load_or_create_key(const std::filesystem::path& file) {
    crypto_ready();
    if (std::string key = read_key(file); !key.empty()) return key;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string key = random_hex(32);
    // Written whole under a temporary name, then linked into place: a second process starting
    // at the same moment never reads half a key, and the one that loses uses the winner's.
    std::filesystem::path temp = file;
    temp += ".new" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create a key in " + file.string());
    std::string line = key + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), file.c_str()) == 0;
    ::unlink(temp.c_str());
    if (linked) return key;
    if (std::string other = read_key(file); !other.empty()) return other;
    throw std::runtime_error("cannot write a key to " + file.string());
}

}  // namespace rt
