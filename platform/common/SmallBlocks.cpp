#include "common/SmallBlocks.h"

#include <windows.h>

#include <cstdlib>

namespace {

const size_t kGrain = 8;
const size_t kSizes = SmallBlocks::kLargest / kGrain;
const size_t kChunkShift = 16; // a chunk is 64 KB, the system's allocation granularity
const size_t kChunk = size_t(1) << kChunkShift;
const size_t kRegion = 16 * kChunk; // what one VirtualAlloc takes
const int kSpinsBeforeYield = 64;

struct FreeBlock {
    FreeBlock *next;
};

struct SizeClass {
    FreeBlock *free;
    BYTE *next; // the unused rest of its newest chunk
    BYTE *end;
};

// Zero-initialised data only: operator new runs before any constructor of the module.
SizeClass g_sizes[kSizes + 1];
BYTE g_chunkSize[size_t(1) << (32 - kChunkShift)]; // per chunk of the address space: its size class, 0 when not ours
BYTE *g_regionNext;
BYTE *g_regionEnd;
size_t g_live;
volatile LONG g_lock;

class SpinLock {
public:
    SpinLock()
    {
        for (int spins = 0; InterlockedExchange(&g_lock, 1); ++spins) {
            if (spins < kSpinsBeforeYield)
                YieldProcessor();
            else
                Sleep(0);
        }
    }
    ~SpinLock() { InterlockedExchange(&g_lock, 0); }
    SpinLock(const SpinLock &) = delete;
    SpinLock &operator=(const SpinLock &) = delete;
};

size_t SizeOf(size_t sizeClass) { return sizeClass * kGrain; }

// A fresh chunk for sizeClass; false when the system has no memory left. Under the lock.
bool NewChunk(size_t sizeClass)
{
    if (g_regionNext == g_regionEnd) {
        // Committed pages cost nothing until they are touched, and blocks are handed out in order.
        auto *region = static_cast<BYTE *>(VirtualAlloc(nullptr, kRegion, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!region)
            return false;
        g_regionNext = region;
        g_regionEnd = region + kRegion;
    }
    BYTE *chunk = g_regionNext;
    g_regionNext += kChunk;
    g_chunkSize[reinterpret_cast<UINT_PTR>(chunk) >> kChunkShift] = static_cast<BYTE>(sizeClass);
    SizeClass &size = g_sizes[sizeClass];
    size.next = chunk;
    size.end = chunk + kChunk / SizeOf(sizeClass) * SizeOf(sizeClass);
    return true;
}

} // namespace

namespace SmallBlocks {

void *Alloc(size_t bytes)
{
    if (bytes > kLargest)
        return malloc(bytes);
    const size_t sizeClass = bytes ? (bytes + kGrain - 1) / kGrain : 1;
    {
        SpinLock lock;
        SizeClass &size = g_sizes[sizeClass];
        void *block = size.free;
        if (block)
            size.free = size.free->next;
        else if (size.next != size.end || NewChunk(sizeClass)) {
            block = size.next;
            size.next += SizeOf(sizeClass);
        }
        if (block) {
            ++g_live;
            return block;
        }
    }
    return malloc(bytes ? bytes : 1);
}

void Free(void *block)
{
    if (!block)
        return;
    const size_t sizeClass = g_chunkSize[reinterpret_cast<UINT_PTR>(block) >> kChunkShift];
    if (!sizeClass) {
        free(block);
        return;
    }
    SpinLock lock;
    auto *freed = static_cast<FreeBlock *>(block);
    freed->next = g_sizes[sizeClass].free;
    g_sizes[sizeClass].free = freed;
    --g_live;
}

bool Owns(const void *block)
{
    return block && g_chunkSize[reinterpret_cast<UINT_PTR>(block) >> kChunkShift] != 0;
}

size_t Live()
{
    SpinLock lock;
    return g_live;
}

} // namespace SmallBlocks
