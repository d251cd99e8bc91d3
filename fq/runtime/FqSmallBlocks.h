// The module's small blocks: every operator new of the module up to kLargest bytes is served from
// 64 KB chunks of one block size each, taken from the system a megabyte at a time, with a free list per
// size. The process heap under Wine costs about 0.4 us per block made and freed and 8 bytes of header
// each; building and painting an element makes dozens of them. Blocks are 8-byte aligned, as the heap's
// were; freed blocks are kept for the next request of their size and never given back to the system.
// Larger requests, and blocks this module did not make, go to the C heap. A block goes back through
// the operator delete of the module that made it (as the C++ runtime of each module already requires).
#pragma once

#include <stddef.h>

namespace FqSmallBlocks {

const size_t kLargest = 1024;

void *Alloc(size_t bytes); // null when no memory is left
void Free(void *block);    // a block of Alloc, of malloc, or null
bool Owns(const void *block);
size_t Live(); // small blocks handed out and not freed yet

} // namespace FqSmallBlocks
