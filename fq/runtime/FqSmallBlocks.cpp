// Fq.dll's operator new and delete: its small blocks (common/SmallBlocks.h). Building and painting an
// element makes dozens of blocks.
#include "common/SmallBlocks.h"

#include <new>

// The array, sized and no-throw forms of the C++ runtime end in these.
void *operator new(size_t bytes)
{
    void *block = SmallBlocks::Alloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void *operator new[](size_t bytes) { return operator new(bytes); }
void operator delete(void *block) noexcept { SmallBlocks::Free(block); }
void operator delete[](void *block) noexcept { SmallBlocks::Free(block); }
void operator delete(void *block, size_t) noexcept { SmallBlocks::Free(block); }
void operator delete[](void *block, size_t) noexcept { SmallBlocks::Free(block); }
