// The ordered list behind children and attached elements, against the plain scan it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "elements/base/FqKeyedList.h"
#include "elements/base/FqKeyedRefList.h"

namespace {

struct Item {
    int rank;
};

// The rule as a scan: after the last entry of rank >= rank, at the start when there is none.
void ReferenceInsert(std::vector<Item *> &list, Item *item)
{
    size_t pos = list.size();
    while (pos > 0 && list[pos - 1]->rank < item->rank)
        --pos;
    list.insert(list.begin() + pos, item);
}

void ExpectSame(const std::vector<Item *> &expect, const FqKeyedList<Item> &list, int step)
{
    ASSERT_EQ(expect.size(), list.size()) << "step " << step;
    for (size_t i = 0; i < expect.size(); ++i)
        ASSERT_EQ(expect[i], list[i]) << "step " << step << " index " << i;
}

} // namespace

TEST(KeyedList, MixedInsertsAndRemovalsKeepTheScanOrder)
{
    std::vector<Item> items(400);
    const int ranks[] = {5, 10, 10, 20, 10, 30};
    for (size_t i = 0; i < items.size(); ++i)
        items[i].rank = ranks[i % 6];
    FqKeyedList<Item> list;
    std::vector<Item *> expect;
    unsigned seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 4000; ++step) {
        Item *item = &items[next() % items.size()];
        bool present = std::find(expect.begin(), expect.end(), item) != expect.end();
        ASSERT_EQ(present, list.Contains(item));
        if (present) {
            EXPECT_FALSE(list.InsertByRank(item, item->rank));
            ASSERT_TRUE(list.Remove(item));
            expect.erase(std::find(expect.begin(), expect.end(), item));
        } else {
            EXPECT_FALSE(list.Remove(item));
            ASSERT_TRUE(list.InsertByRank(item, item->rank));
            ReferenceInsert(expect, item);
        }
        if (step % 7 == 0) // index access between some of the changes squeezes the holes out
            ExpectSame(expect, list, step);
    }
    ExpectSame(expect, list, -1);
}

TEST(KeyedList, RepeatedInsertsAtOnePlaceRenumberWithoutLosingOrder)
{
    // Every insert lands between the same two neighbours until their keys leave no room.
    std::vector<Item> items(200);
    FqKeyedList<Item> list;
    std::vector<Item *> expect;
    items[0].rank = 30;
    items[1].rank = 10;
    for (int i = 0; i < 2; ++i) {
        list.InsertByRank(&items[i], items[i].rank);
        ReferenceInsert(expect, &items[i]);
    }
    for (size_t i = 2; i < items.size(); ++i) {
        items[i].rank = std::max(30 - int(i), 11); // from 19 on, always just before the last entry
        list.InsertByRank(&items[i], items[i].rank);
        ReferenceInsert(expect, &items[i]);
    }
    ExpectSame(expect, list, 0);
}

TEST(KeyedList, AppendsRemovalsAtBothEndsAndTakeAll)
{
    std::vector<Item> items(6);
    FqKeyedList<Item> list;
    for (Item &item : items)
        EXPECT_TRUE(list.Append(&item));
    EXPECT_FALSE(list.Append(&items[2]));
    EXPECT_FALSE(list.Append(nullptr));
    EXPECT_TRUE(list.Remove(&items[0]));
    EXPECT_TRUE(list.Remove(&items[5]));
    EXPECT_TRUE(list.Remove(&items[3]));
    std::vector<Item *> seen;
    for (Item *item : list)
        seen.push_back(item);
    EXPECT_EQ((std::vector<Item *>{&items[1], &items[2], &items[4]}), seen);
    std::vector<Item *> taken;
    list.TakeAll(taken);
    EXPECT_EQ(seen, taken);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.Contains(&items[1]));
}

namespace {

// Counts its references; a release to zero is recorded, never deletes (the objects live on the stack).
class Counted : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    ULONG refs = 1;
};

} // namespace

TEST(KeyedRefList, HoldsOneReferencePerEntryAndHandsItBackOnRemoval)
{
    Counted a, b, c;
    {
        FqKeyedRefList<IUnknown> list;
        ASSERT_TRUE(list.Append(&a));
        ASSERT_TRUE(list.Append(&b));
        ASSERT_TRUE(list.Append(&c));
        EXPECT_FALSE(list.Append(&a)); // a second entry holds nothing
        EXPECT_EQ(2u, a.refs);
        EXPECT_EQ(2u, b.refs);

        {
            atl::CComPtr<IUnknown> removed = list.Remove(&b);
            EXPECT_EQ(static_cast<IUnknown *>(&b), removed.p);
            EXPECT_FALSE(list.Contains(&b));
            EXPECT_EQ(2u, b.refs); // the list's reference, now the caller's
        }
        EXPECT_EQ(1u, b.refs);
        EXPECT_FALSE(list.Remove(&b));

        std::vector<atl::CComPtr<IUnknown>> snapshot = list.Snapshot();
        ASSERT_EQ(2u, snapshot.size());
        EXPECT_EQ(3u, a.refs);
        snapshot.clear();

        std::vector<atl::CComPtr<IUnknown>> taken = list.TakeAll();
        EXPECT_TRUE(list.empty());
        ASSERT_EQ(2u, taken.size());
        EXPECT_EQ(static_cast<IUnknown *>(&a), taken[0].p);
        EXPECT_EQ(static_cast<IUnknown *>(&c), taken[1].p);
        EXPECT_EQ(2u, c.refs);
        taken.clear();
        EXPECT_EQ(1u, c.refs);

        ASSERT_TRUE(list.Append(&c));
    }
    // The list's destruction lets go of what it still held.
    EXPECT_EQ(1u, a.refs);
    EXPECT_EQ(1u, b.refs);
    EXPECT_EQ(1u, c.refs);
}

// The list changes how it finds its entries as it grows past the scanned length and shrinks again; at
// every length the answers and the order stay those of the scan, with entries put first, last and between.
TEST(KeyedList, GrowingPastTheScannedLengthAndBackKeepsMembershipAndOrder)
{
    const size_t kScanned = FqKeyedList<Item>::kScanned;
    struct Case {
        const char *name;
        int (*rank)(size_t i); // the rank of the i-th insert
    };
    const Case cases[] = {
        {"appends", [](size_t) { return FqKeyedList<Item>::kAppendRank; }},
        {"each one first", [](size_t i) { return int(i); }},
        {"alternating ends", [](size_t i) { return i % 2 ? int(i) : FqKeyedList<Item>::kAppendRank; }},
        {"in between", [](size_t i) { return int(i % 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items(3 * kScanned);
        FqKeyedList<Item> list;
        std::vector<Item *> expect;
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].rank = c.rank(i);
            ASSERT_TRUE(list.InsertByRank(&items[i], items[i].rank));
            ReferenceInsert(expect, &items[i]);
            ASSERT_TRUE(list.Contains(&items[i]));
            ExpectSame(expect, list, int(i));
        }
        // Down to nothing from the front, the back and the middle by turns, then up again.
        for (int step = 0; !expect.empty(); ++step) {
            const size_t at = step % 3 == 0 ? 0 : step % 3 == 1 ? expect.size() - 1 : expect.size() / 2;
            Item *gone = expect[at];
            expect.erase(expect.begin() + at);
            ASSERT_TRUE(list.Remove(gone));
            ASSERT_FALSE(list.Contains(gone));
            ASSERT_FALSE(list.Remove(gone));
            ExpectSame(expect, list, 1000 + step);
        }
        EXPECT_TRUE(list.empty());
        for (size_t i = 0; i < kScanned + 2; ++i) {
            ASSERT_TRUE(list.InsertByRank(&items[i], items[i].rank));
            ReferenceInsert(expect, &items[i]);
        }
        ExpectSame(expect, list, 2000);
        for (Item &item : items)
            EXPECT_EQ(std::find(expect.begin(), expect.end(), &item) != expect.end(), list.Contains(&item));
    }
}

// A list used as a queue (appends at the back, removals at the front, so the room in front is given
// back again and again) keeps its entries in order.
TEST(KeyedList, AQueueOfAppendsAndFrontRemovalsStaysInOrder)
{
    std::vector<Item> items(5000);
    FqKeyedList<Item> list;
    size_t front = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_TRUE(list.Append(&items[i]));
        if (i % 4 != 3) // three in, one more out: the queue stays a few entries long
            continue;
        for (int k = 0; k < 3 && front < i; ++k)
            ASSERT_TRUE(list.Remove(&items[front++]));
        ASSERT_EQ(i + 1 - front, list.size());
        ASSERT_EQ(&items[front], list[0]);
        ASSERT_EQ(&items[i], list[list.size() - 1]);
    }
}
