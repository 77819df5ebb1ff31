#pragma once
// What one decoded packet may cost. A reference costs everything it refers to, counted as the
// value would be walked afterwards: a few hundred bytes of doubled references must not stand
// for a graph of millions of nodes, nor a chain of references for a value deeper than the
// stack can walk.

#include <algorithm>
#include <cstddef>
#include <string>

#include "amf/byte_io.hpp"

namespace amf {

/// Deepest nesting a decoder accepts, references followed.
inline constexpr int kMaxDepth = 64;
/// Most values one packet may decode to, references expanded.
inline constexpr std::size_t kMaxNodes = 100000;
/// Most bytes of text and byte arrays one packet may decode to, references expanded.
inline constexpr std::size_t kMaxPayloadBytes = 8u << 20;

/// The size of a decoded value that a reference to it stands for.
struct Extent {
    std::size_t nodes = 0, bytes = 0;
    int height = 0;  ///< levels below the value itself
};

/// Out of line, so that the budget's checks stay small enough to inline.
[[noreturn]] void throw_too_deep();
[[noreturn]] void throw_too_many_values();
[[noreturn]] void throw_too_many_bytes();

/// Counts values as they are decoded; throws DecodeError past a limit. One for a whole packet,
/// shared by every reader of its bodies.
class DecodeBudget {
public:
    /// One value met at `depth`.
    void value(int depth) { add(depth, Extent{1, 0, 0}); }
    /// A reference met at `depth` to a value of extent `e`.
    void add(int depth, const Extent& e) {
        if (depth + e.height > kMaxDepth) [[unlikely]]
            throw_too_deep();
        nodes_ += e.nodes;
        bytes_ += e.bytes;
        if (nodes_ > kMaxNodes) [[unlikely]]
            throw_too_many_values();
        if (bytes_ > kMaxPayloadBytes) [[unlikely]]
            throw_too_many_bytes();
        deepest_ = std::max(deepest_, depth + e.height);
    }
    /// Text or bytes of `n` bytes (a string reference costs its length again). Only the byte
    /// count moves, so only its limit is checked: this runs for every name and text.
    void payload(std::size_t n) {
        bytes_ += n;
        if (bytes_ > kMaxPayloadBytes) [[unlikely]]
            throw_too_many_bytes();
    }

    /// Where a container that begins at `depth` started counting.
    struct Mark {
        std::size_t nodes, bytes;
        int depth, outerDeepest;
    };
    /// Counts the container itself; close() gives its extent once its items are read.
    Mark open(int depth) {
        value(depth);
        Mark m{nodes_ - 1, bytes_, depth, deepest_};
        deepest_ = depth;
        return m;
    }
    Extent close(const Mark& m) {
        Extent e{nodes_ - m.nodes, bytes_ - m.bytes, deepest_ - m.depth};
        deepest_ = std::max(deepest_, m.outerDeepest);
        return e;
    }

private:
    std::size_t nodes_ = 0, bytes_ = 0;
    int deepest_ = 0;
};

}  // namespace amf
