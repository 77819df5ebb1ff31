#pragma once
// Heap blocks for the records decoders build. A packet of a thousand rows builds a thousand
// records and drops them all together soon after; the general heap, asked for that many small
// blocks at once, spends more on them than the decoder spends reading. Freed blocks are kept
// on a list of the thread that freed them, up to a cap, and handed to its next records.

#include <cstddef>
#include <memory>
#include <new>

#include "runtime/value.hpp"

namespace amf {

namespace record_blocks {

/// Blocks a thread keeps (a few hundred kilobytes); past that they go back to the heap. Under
/// the address sanitizer none are kept, so that a record used after it is freed is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define AMF_RECORD_BLOCKS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMF_RECORD_BLOCKS_UNDER_ASAN 1
#endif
#endif
#ifdef AMF_RECORD_BLOCKS_UNDER_ASAN
inline constexpr std::size_t kKeepAtMost = 0;
#else
inline constexpr std::size_t kKeepAtMost = 4096;
#endif

struct Node {
    Node* next;
};

/// A thread's free blocks of one size. Trivially destructible, so that it can still be asked
/// after the thread's other objects are gone (records may be freed that late).
struct FreeList {
    Node* head = nullptr;
    std::size_t count = 0;
    bool closed = false;  ///< the thread is ending: blocks go back to the heap
};

/// Gives a thread's kept blocks back to the heap when the thread ends.
template <class Block>
struct Reaper {
    FreeList& list;
    ~Reaper() {
        while (Node* n = list.head) {
            list.head = n->next;
            ::operator delete(n);
        }
        list.count = 0;
        list.closed = true;
    }
};

template <class Block>
FreeList& freeList() {
    static_assert(sizeof(Block) >= sizeof(Node) && alignof(Block) <= alignof(std::max_align_t));
    thread_local FreeList list;
    return list;
}

/// An allocator for single blocks of one type; shared_ptr's in-place blocks go through it.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}

    T* allocate(std::size_t n) {
        FreeList& list = freeList<T>();
        if (n == 1 && list.head) {
            Node* node = list.head;
            list.head = node->next;
            --list.count;
            return reinterpret_cast<T*>(node);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        FreeList& list = freeList<T>();
        if (n != 1 || list.closed || list.count >= kKeepAtMost) {
            ::operator delete(p);
            return;
        }
        thread_local Reaper<T> reaper{list};  // set up by the first block kept on this thread
        (void)reaper;
        list.head = ::new (static_cast<void*>(p)) Node{list.head};
        ++list.count;
    }
    template <class U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
};

}  // namespace record_blocks

/// An empty record on the heap, in a block that its thread may have kept from records freed.
inline std::shared_ptr<rt::Record> make_record() {
    return std::allocate_shared<rt::Record>(record_blocks::Allocator<rt::Record>());
}

}  // namespace amf
