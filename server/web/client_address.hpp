#pragma once
// The address a call counts against (sign-in throttling, the hashing budget). Behind a reverse
// proxy every connection comes from the proxy; only a proxy the operator names is believed
// about the client it forwards for.

#include <string>
#include <string_view>
#include <vector>

namespace web {

/// `peer`: the connection's address; `forwarded_for`: its X-Forwarded-For header ("" for none).
/// When `peer` is one of `trusted`, the header's entries are read from the right (the ones the
/// trusted proxies appended) and the first address that is not itself a trusted proxy is the
/// client; otherwise, or when the header holds nothing usable, the peer is.
std::string client_address(const std::string& peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted);

}  // namespace web
