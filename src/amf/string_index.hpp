#pragma once
// The AMF3 writer's string table: which strings a stream has written, and under which index.
// A stream may write thousands of distinct strings (one or two a row), so the table is one
// open-addressed array of views rather than a node per string: inserting is a hash and a probe.
// The array is kept from one stream to the next on a thread, and its entries are marked with
// the stream they belong to, so that a new stream starts without clearing or growing it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace amf {

class StringIndex {
public:
    StringIndex() : table_(std::move(spare())) { beginStream(); }
    ~StringIndex() {
        if (table_.slots.size() * sizeof(Slot) <= kKeepBytes) spare() = std::move(table_);
    }
    StringIndex(const StringIndex&) = delete;
    StringIndex& operator=(const StringIndex&) = delete;

    /// The index `s` was written under, and false; or, when `s` is new, the next index, and
    /// true. `s` must not be empty and must stay valid as long as the index.
    std::pair<std::uint32_t, bool> insert(std::string_view s) {
        if (2 * (count_ + 1) > table_.slots.size()) grow();
        std::size_t mask = table_.slots.size() - 1;
        auto h = static_cast<std::uint32_t>(std::hash<std::string_view>{}(s));
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = table_.slots[i];
            if (slot.stream != table_.stream) {
                slot = Slot{s.data(), static_cast<std::uint32_t>(s.size()), count_, h, table_.stream};
                return {count_++, true};
            }
            // Most rows' strings differ but share a length: the hash tells them apart first.
            if (slot.hash == h && slot.view() == s) return {slot.index, false};
        }
    }

private:
    /// An entry; one marked with another stream than the table's is free.
    struct Slot {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t index = 0;
        std::uint32_t hash = 0;  ///< kept so that growing need not hash again
        std::uint32_t stream = 0;
        std::string_view view() const { return {data, size}; }
    };
    struct Table {
        std::vector<Slot> slots;  ///< its size is 0 or a power of two
        std::uint32_t stream = 0;
    };

    /// Frees every entry at once, by moving on to the next stream's mark (0 never is one).
    void beginStream() {
        if (++table_.stream == 0) {
            std::fill(table_.slots.begin(), table_.slots.end(), Slot{});
            table_.stream = 1;
        }
    }
    /// Doubles the array (kept at most half full, so probes stay short) and places this
    /// stream's entries anew.
    void grow() {
        std::vector<Slot> old(table_.slots.empty() ? kFirstSize : 2 * table_.slots.size());
        old.swap(table_.slots);
        std::size_t mask = table_.slots.size() - 1;
        for (const Slot& e : old) {
            if (e.stream != table_.stream) continue;
            std::size_t i = e.hash & mask;
            while (table_.slots[i].stream == table_.stream) i = (i + 1) & mask;
            table_.slots[i] = e;
        }
    }
    /// The array a thread keeps for its next stream, unless a large stream grew it past this.
    static Table& spare() {
        thread_local Table table;
        return table;
    }

    static constexpr std::size_t kFirstSize = 64;  ///< a power of two, as every size after
    static constexpr std::size_t kKeepBytes = 256u << 10;
    Table table_;
    std::uint32_t count_ = 0;
};

}  // namespace amf
