// The operator new and delete of a module, over its small blocks (common/SmallBlocks.h). Included by
// exactly one source of a module whose C++ objects never leave it (its callers see COM interfaces and
// plain data only): a block goes back through the module that made it. The array, sized and no-throw
// forms of the C++ runtime end in these.
#pragma once

#include "common/SmallBlocks.h"

#include <new>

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
