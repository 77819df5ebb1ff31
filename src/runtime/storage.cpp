#include "runtime/storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/json_value.hpp"
#include "runtime/log.hpp"

namespace fs = std::filesystem;

namespace rt {

bool is_safe_name(const std::string& s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

bool write_file_atomically(const fs::path& path, const std::string& data, unsigned mode) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    const char* p = data.data();
    std::size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {
std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Record parse_record(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return {};
    Value v = from_json(j);
    return v.is_record() ? v.as_record() : Record{};
}
}  // namespace

bool LocalRecord::flush() const {
    bool ok = write_file_atomically(file_, to_json(Value(data)).dump(2), 0600);
    if (!ok) log::error("could not write " + file_.string());
    return ok;
}

void LocalRecord::reload() {
    auto text = read_file(file_);
    data = text ? parse_record(*text) : Record{};
}

std::optional<LocalRecord> Storage::local(const std::string& name, const std::string& path) {
    if (!is_safe_name(name)) return std::nullopt;
    fs::path dir = root_ / "local";
    std::string rest = path;
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            if (!is_safe_name(part)) return std::nullopt;
            dir /= part;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    LocalRecord r(dir / (name + ".json"));
    r.reload();
    return r;
}

namespace {
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(fs::path dir) : dir_(std::move(dir)) {}
    std::optional<std::string> read(const std::string& key) const override {
        const Record r = load();
        const Value& v = r.get(key);
        if (!v.is_string()) return std::nullopt;
        return v.as_string();
    }
    bool write(const std::string& key, const std::string& value) override {
        Record r = load();
        r.set(key, value);
        return save(r);
    }
    bool erase(const std::string& key) override {
        Record r = load();
        if (r.get(key).is_nullish()) return true;
        Record kept;
        for (const auto& [k, v] : r.fields())
            if (k != key) kept.set(k, v);
        return save(kept);
    }
    std::string kind() const override { return "user-only file"; }

private:
    fs::path file() const { return dir_ / "secrets.json"; }
    Record load() const {
        auto text = read_file(file());
        return text ? parse_record(*text) : Record{};
    }
    bool save(const Record& r) {
        std::error_code ec;
        fs::create_directories(dir_, ec);
        ::chmod(dir_.c_str(), 0700);
        return write_file_atomically(file(), to_json(Value(r)).dump(), 0600);
    }
    fs::path dir_;
};
}  // namespace

std::unique_ptr<SecretStore> file_secret_store(fs::path dir) {
    return std::make_unique<FileSecretStore>(std::move(dir));
}

Storage::Storage(fs::path root) : root_(std::move(root)), secrets_(file_secret_store(root_ / "protected")) {}

namespace {
fs::path xdg(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && *v == '/') return fs::path(v) / "orvanta";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback / "orvanta";
}
}  // namespace

fs::path Storage::defaultRoot() {
    return xdg("XDG_DATA_HOME", ".local/share");
}
fs::path Storage::defaultConfigDir() {
    return xdg("XDG_CONFIG_HOME", ".config");
}

}  // namespace rt
