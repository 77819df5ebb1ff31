#pragma once
// The AMF3 writer's string table: which strings a stream has written, and under which index.
// A stream may write thousands of distinct strings (one or two a row), so the table is one
// open-addressed array of views rather than a node per string: inserting is a hash and a probe.

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace amf {

class StringIndex {
public:
    /// The index `s` was written under, and false; or, when `s` is new, the next index, and
    /// true. `s` must not be empty and must stay valid as long as the index.
    std::pair<std::uint32_t, bool> insert(std::string_view s) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(s) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.data) {
                slot = Slot{s.data(), static_cast<std::uint32_t>(s.size()), count_};
                return {count_++, true};
            }
            if (slot.view() == s) return {slot.index, false};
        }
    }

private:
    /// An entry; a null `data` marks a free one (a non-empty view never has a null start).
    struct Slot {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t index = 0;
        std::string_view view() const { return {data, size}; }
    };
    static std::size_t hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    /// Doubles the array (kept at most half full, so probes stay short) and places every entry anew.
    void grow() {
        std::vector<Slot> old(slots_.empty() ? kFirstSize : 2 * slots_.size());
        old.swap(slots_);
        std::size_t mask = slots_.size() - 1;
        for (const Slot& e : old) {
            if (!e.data) continue;
            std::size_t i = hash(e.view()) & mask;
            while (slots_[i].data) i = (i + 1) & mask;
            slots_[i] = e;
        }
    }

    static constexpr std::size_t kFirstSize = 64;  ///< a power of two, as every size after
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
};

}  // namespace amf
