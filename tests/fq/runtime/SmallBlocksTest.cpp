// The module's small blocks behind operator new: every size up to the largest gets a block of its own
// that holds what is written into it, aligned as the heap's were; freed blocks serve the next request of
// their size; larger requests and blocks of the C heap go to the C heap; threads share it safely.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "runtime/FqSmallBlocks.h"

namespace {

const size_t kAlignment = 8;

bool Aligned(const void *block) { return reinterpret_cast<UINT_PTR>(block) % kAlignment == 0; }

} // namespace

TEST(SmallBlocks, EverySizeGetsAnAlignedBlockOfItsOwnThatHoldsItsBytes)
{
    const size_t before = FqSmallBlocks::Live();
    std::vector<std::pair<unsigned char *, size_t>> blocks;
    blocks.reserve(2 * FqSmallBlocks::kLargest); // one block of the C heap, made before counting
    const size_t counted = FqSmallBlocks::Live();
    for (size_t size = 0; size <= FqSmallBlocks::kLargest + 64; ++size) {
        auto *block = static_cast<unsigned char *>(FqSmallBlocks::Alloc(size));
        ASSERT_NE(nullptr, block) << size;
        EXPECT_TRUE(Aligned(block)) << size;
        EXPECT_EQ(size <= FqSmallBlocks::kLargest, FqSmallBlocks::Owns(block)) << size;
        memset(block, static_cast<int>(size & 0xFF), size);
        blocks.emplace_back(block, size);
    }
    EXPECT_EQ(counted + FqSmallBlocks::kLargest + 1, FqSmallBlocks::Live());
    // No block overlaps another: each still holds its own bytes.
    for (const auto &b : blocks)
        for (size_t i = 0; i < b.second; ++i)
            ASSERT_EQ(static_cast<unsigned char>(b.second & 0xFF), b.first[i]) << "size " << b.second << " byte " << i;
    for (const auto &b : blocks)
        FqSmallBlocks::Free(b.first);
    EXPECT_EQ(before, FqSmallBlocks::Live());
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
        void *keep = FqSmallBlocks::Alloc(c.freed); // so the freed one is not the only block of its chunk
        void *freed = FqSmallBlocks::Alloc(c.freed);
        FqSmallBlocks::Free(freed);
        void *next = FqSmallBlocks::Alloc(c.asked);
        if (c.same)
            EXPECT_EQ(freed, next);
        else if (FqSmallBlocks::Owns(next))
            EXPECT_NE(freed, next);
        FqSmallBlocks::Free(next);
        FqSmallBlocks::Free(keep);
    }
}

TEST(SmallBlocks, BlocksOfTheCHeapAndNullGoBackWhereTheyCameFrom)
{
    const size_t before = FqSmallBlocks::Live();
    void *heap = malloc(40);
    ASSERT_NE(nullptr, heap);
    EXPECT_FALSE(FqSmallBlocks::Owns(heap));
    FqSmallBlocks::Free(heap); // to free(), not into a free list
    FqSmallBlocks::Free(nullptr);
    EXPECT_EQ(before, FqSmallBlocks::Live());
    // A later request of that size is not handed the C heap's block.
    void *small = FqSmallBlocks::Alloc(40);
    EXPECT_TRUE(FqSmallBlocks::Owns(small));
    FqSmallBlocks::Free(small);
}

TEST(SmallBlocks, TheModulesNewAndDeleteEndInThem)
{
    const size_t before = FqSmallBlocks::Live();
    auto *one = new int(7);
    auto *many = new char[100];
    std::unique_ptr<std::set<int>> tree(new std::set<int>{1, 2, 3});
    EXPECT_TRUE(FqSmallBlocks::Owns(one));
    EXPECT_TRUE(FqSmallBlocks::Owns(many));
    EXPECT_TRUE(FqSmallBlocks::Owns(tree.get()));
    EXPECT_EQ(before + 6, FqSmallBlocks::Live()); // the set's three nodes among them
    delete one;
    delete[] many;
    tree.reset();
    EXPECT_EQ(before, FqSmallBlocks::Live());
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
            const size_t size = next() % (FqSmallBlocks::kLargest + 1);
            auto *block = static_cast<unsigned char *>(FqSmallBlocks::Alloc(size));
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
            FqSmallBlocks::Free(held[at].first);
            held.erase(held.begin() + at);
        }
    }
    for (const auto &b : held)
        FqSmallBlocks::Free(b.first);
    return 0;
}

} // namespace

TEST(SmallBlocks, ThreadsMakingAndFreeingAtOnceNeverShareABlock)
{
    const size_t before = FqSmallBlocks::Live();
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
    EXPECT_EQ(before, FqSmallBlocks::Live());
}
