// Small blocks: every size up to the largest gets a block of its own that holds what is written into it,
// aligned as the heap's were; freed blocks serve the next request of their size; larger requests and
// blocks of the C heap go to the C heap; threads share them safely; containers take them through the
// allocator.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/SmallBlocks.h"

namespace {

const size_t kAlignment = 8;

bool Aligned(const void *block) { return reinterpret_cast<UINT_PTR>(block) % kAlignment == 0; }

} // namespace

TEST(SmallBlocks, EverySizeGetsAnAlignedBlockOfItsOwnThatHoldsItsBytes)
{
    const size_t before = SmallBlocks::Live();
    std::vector<std::pair<unsigned char *, size_t>> blocks;
    blocks.reserve(2 * SmallBlocks::kLargest); // one block of the C heap, made before counting
    const size_t counted = SmallBlocks::Live();
    for (size_t size = 0; size <= SmallBlocks::kLargest + 64; ++size) {
        auto *block = static_cast<unsigned char *>(SmallBlocks::Alloc(size));
        ASSERT_NE(nullptr, block) << size;
        EXPECT_TRUE(Aligned(block)) << size;
        EXPECT_EQ(size <= SmallBlocks::kLargest, SmallBlocks::Owns(block)) << size;
        memset(block, static_cast<int>(size & 0xFF), size);
        blocks.emplace_back(block, size);
    }
    EXPECT_EQ(counted + SmallBlocks::kLargest + 1, SmallBlocks::Live());
    // No block overlaps another: each still holds its own bytes.
    for (const auto &b : blocks)
        for (size_t i = 0; i < b.second; ++i)
            ASSERT_EQ(static_cast<unsigned char>(b.second & 0xFF), b.first[i]) << "size " << b.second << " byte " << i;
    for (const auto &b : blocks)
        SmallBlocks::Free(b.first);
    EXPECT_EQ(before, SmallBlocks::Live());
}

TEST(SmallBlocks, AFreedBlockServesTheNextRequestOfItsSizeAndOthersGetFreshOnes)
{
    const struct {
        size_t freed, asked;
        bool same;
    } cases[] = {
        {24, 24, true},  // the same size
        {20, 24, true},  // one size class: both round up to 24
        {24, 32, false}, // another class
        {1024, 1024, true},
        {2048, 2048, false}, // the C heap's business
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.freed << " then " << c.asked);
        void *keep = SmallBlocks::Alloc(c.freed); // so the freed one is not the only block of its chunk
        void *freed = SmallBlocks::Alloc(c.freed);
        SmallBlocks::Free(freed);
        void *next = SmallBlocks::Alloc(c.asked);
        if (c.same) {
            EXPECT_EQ(freed, next);
        } else if (SmallBlocks::Owns(next)) {
            EXPECT_NE(freed, next);
        }
        SmallBlocks::Free(next);
        SmallBlocks::Free(keep);
    }
}

TEST(SmallBlocks, BlocksOfTheCHeapAndNullGoBackWhereTheyCameFrom)
{
    const size_t before = SmallBlocks::Live();
    void *heap = malloc(40);
    ASSERT_NE(nullptr, heap);
    EXPECT_FALSE(SmallBlocks::Owns(heap));
    SmallBlocks::Free(heap); // to free(), not into a free list
    SmallBlocks::Free(nullptr);
    EXPECT_EQ(before, SmallBlocks::Live());
    // A later request of that size is not handed the C heap's block.
    void *small = SmallBlocks::Alloc(40);
    EXPECT_TRUE(SmallBlocks::Owns(small));
    SmallBlocks::Free(small);
}

namespace {

struct Worker {
    int seed;
    bool ok;
};

// Makes, checks and frees blocks of many sizes; ok stays true while every block holds its own pattern.
DWORD WINAPI Churn(void *param)
{
    auto *worker = static_cast<Worker *>(param);
    unsigned seed = static_cast<unsigned>(worker->seed);
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::pair<unsigned char *, size_t>> held;
    for (int step = 0; step < 20000 && worker->ok; ++step) {
        if (held.size() < 64 && next() % 3 != 0) {
            const size_t size = next() % (SmallBlocks::kLargest + 1);
            auto *block = static_cast<unsigned char *>(SmallBlocks::Alloc(size));
            if (!block) {
                worker->ok = false;
                break;
            }
            memset(block, worker->seed, size);
            held.emplace_back(block, size);
        } else if (!held.empty()) {
            const size_t at = next() % held.size();
            for (size_t i = 0; i < held[at].second; ++i)
                if (held[at].first[i] != static_cast<unsigned char>(worker->seed))
                    worker->ok = false;
            SmallBlocks::Free(held[at].first);
            held.erase(held.begin() + at);
        }
    }
    for (const auto &b : held)
        SmallBlocks::Free(b.first);
    return 0;
}

} // namespace

TEST(SmallBlocks, ThreadsMakingAndFreeingAtOnceNeverShareABlock)
{
    const size_t before = SmallBlocks::Live();
    Worker workers[4] = {{0x11, true}, {0x22, true}, {0x33, true}, {0x44, true}};
    HANDLE threads[4];
    for (int i = 0; i < 4; ++i) {
        threads[i] = CreateThread(nullptr, 0, Churn, &workers[i], 0, nullptr);
        ASSERT_NE(nullptr, threads[i]);
    }
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (int i = 0; i < 4; ++i) {
        CloseHandle(threads[i]);
        EXPECT_TRUE(workers[i].ok) << "thread " << i << " found a block overwritten";
    }
    EXPECT_EQ(before, SmallBlocks::Live());
}

TEST(SmallBlocks, AContainerTakesThemThroughTheAllocatorAndTheCHeapPastTheLargest)
{
    const size_t before = SmallBlocks::Live();
    {
        std::vector<int, SmallBlocks::Allocator<int>> items;
        items.reserve(4);
        EXPECT_TRUE(SmallBlocks::Owns(items.data()));
        EXPECT_EQ(before + 1, SmallBlocks::Live());
        for (int i = 0; i < 1000; ++i)
            items.push_back(i); // 4000 bytes: past the largest small block
        EXPECT_FALSE(SmallBlocks::Owns(items.data()));
        EXPECT_EQ(before, SmallBlocks::Live());
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(i, items[i]);
        items.resize(2);
        items.shrink_to_fit();
        EXPECT_TRUE(SmallBlocks::Owns(items.data()));
        EXPECT_EQ(1, items[1]);
    }
    EXPECT_EQ(before, SmallBlocks::Live());
}
