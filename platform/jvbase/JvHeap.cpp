/*
 * Thin wrappers over the Win32 process heap that turn requests for zero bytes into one-byte
 * blocks.
 */
#include "JvHeap.h"

namespace JvHeap {

static const size_t kMaxBlock = 0x40000000;

void* Alloc(size_t bytes)
{
    if (bytes > kMaxBlock) return nullptr;
    return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}

void* Realloc(void* p, size_t bytes)
{
    if (!p) return Alloc(bytes);
    if (bytes > kMaxBlock) return nullptr;
    // On failure the old block stays valid and allocated.
    return HeapReAlloc(GetProcessHeap(), 0, p, bytes ? bytes : 1);
}

void Free(void* p)
{
    if (p) HeapFree(GetProcessHeap(), 0, p);
}

} // namespace JvHeap
