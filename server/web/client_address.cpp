#include "client_address.hpp"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace web {

namespace {
bool is_trusted(const std::string& address, const std::vector<std::string>& trusted) {
    return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::string client_address(const std::string& peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted) {
    if (!is_trusted(peer, trusted)) return peer;
    std::string_view rest = forwarded_for;
    while (!rest.empty()) {
        std::size_t comma = rest.rfind(',');
        std::string_view entry = trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        boost::system::error_code ec;
        auto parsed = boost::asio::ip::make_address(std::string(entry), ec);
        // Anything but an address is a client's own invention: the proxy's word ends there.
        if (ec) return peer;
        std::string address = parsed.to_string();
        if (!is_trusted(address, trusted)) return address;
    }
    return peer;
}

}  // namespace web
