#include "runtime/geometry.hpp"

#include <cstdlib>

namespace rt {

Color Color::parse(const std::string& s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return {};
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
    if (*end != '\0') return {};
    if (s.size() == 7) return rgb(static_cast<std::uint32_t>(v));
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

}  // namespace rt
