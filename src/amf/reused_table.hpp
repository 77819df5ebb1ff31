#pragma once
// A decoder's reference table that keeps its room from one packet to the next on the same
// thread. A packet of a thousand rows grows its tables to a thousand entries; growing them anew
// each time, and giving the old room back at every doubling, cost more than what they hold.

#include <cstddef>
#include <utility>
#include <vector>

namespace amf {

template <class T>
class ReusedTable {
public:
    /// Takes the room the thread's last table of this kind left (none if one is still in use).
    ReusedTable() : items_(std::move(spare())) { items_.clear(); }
    /// Empties the table and leaves its room for the next one, unless a large packet grew it
    /// past what a thread keeps.
    ~ReusedTable() {
        items_.clear();
        if (items_.capacity() * sizeof(T) <= kKeepBytes) spare() = std::move(items_);
    }
    ReusedTable(const ReusedTable&) = delete;
    ReusedTable& operator=(const ReusedTable&) = delete;

    template <class... Args>
    T& emplace_back(Args&&... args) {
        return items_.emplace_back(std::forward<Args>(args)...);
    }
    void push_back(T v) { items_.push_back(std::move(v)); }
    void pop_back() { items_.pop_back(); }
    T& back() { return items_.back(); }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    std::size_t size() const { return items_.size(); }

private:
    static constexpr std::size_t kKeepBytes = 256u << 10;
    static std::vector<T>& spare() {
        thread_local std::vector<T> room;
        return room;
    }
    std::vector<T> items_;
};

}  // namespace amf
