// The decoders' refusals, built apart from the checks that raise them.

#include "amf/limits.hpp"

namespace amf {

void throw_truncated(std::size_t need, std::size_t have) {
    throw DecodeError("truncated input: need " + std::to_string(need) + " bytes, have " + std::to_string(have));
}

void throw_too_deep() {
    throw DecodeError("nesting deeper than " + std::to_string(kMaxDepth));
}

void throw_too_many_values() {
    throw DecodeError("more than " + std::to_string(kMaxNodes) + " values");
}

void throw_too_many_bytes() {
    throw DecodeError("more than " + std::to_string(kMaxPayloadBytes) + " bytes");
}

}  // namespace amf
