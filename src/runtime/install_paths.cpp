#include "runtime/install_paths.hpp"

namespace rt {

std::string installed_or(const std::string& relative, const std::string& build_path) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path beside = exe.parent_path().parent_path() / "share" / "orvanta" / relative;
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
    return build_path;
}

}  // namespace rt
