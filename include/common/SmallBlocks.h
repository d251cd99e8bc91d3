// Small blocks: every request up to kLargest bytes is served from 64 KB chunks of one block size each,
// taken from the system a megabyte at a time, with a free list per size. The process heap under Wine
// costs about 0.4 us per block made and freed and 8 bytes of header each. Blocks are 8-byte aligned, as
// the heap's were; freed blocks are kept for the next request of their size and never given back to
// the system. Larger requests go to the C heap. Each module that links this has its own blocks: a block
// goes back through the module that made it (Fq.dll's operator new; the data trees of jvbase).
#pragma once

#include <stddef.h>

#include <new>

namespace SmallBlocks {

const size_t kLargest = 1024;

void *Alloc(size_t bytes); // null when no memory is left
void Free(void *block);    // a block of Alloc, of malloc, or null
bool Owns(const void *block);
size_t Live(); // small blocks handed out and not freed yet

// For the containers of a class whose objects never leave the module that made them.
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U> &) noexcept {}
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void *block = Alloc(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *block, size_t) noexcept { Free(block); }
    template <class U> bool operator==(const Allocator<U> &) const noexcept { return true; }
    template <class U> bool operator!=(const Allocator<U> &) const noexcept { return false; }
};

} // namespace SmallBlocks
