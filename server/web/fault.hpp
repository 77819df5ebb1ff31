#pragma once
#include <stdexcept>
#include <string>

namespace web {

/// A call that is refused as a whole; the gateway answers it as a status (fault) message.
struct Fault : std::runtime_error {
    Fault(std::string c, const std::string& m) : std::runtime_error(m), code(std::move(c)) {}
    std::string code;
};

}  // namespace web
