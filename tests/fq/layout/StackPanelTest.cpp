// The stack panel: each orientation with "same" and "fillItem" as tables of rectangles, the partial
// relayout after one item changed, the measure, the item order (insert,
// move, get) and sorting by an outside comparer, consistent or not.
#include <gtest/gtest.h>

#include <functional>

#include "LayoutTestSupport.h"
#include "TestDispatchObject.h"
#include "fq/FqMetadataApi.h"
#include "layout/CFqStackPanel.h"

namespace {

// One child as it enters the panel. The rectangle gives its starting size; its position matters
// for items that the layout must leave alone, such as hidden ones.
struct Item {
    RECT rect;
    RECT margin;
    bool hidden;
};

// Declare the scope before the variable that takes the result, as the tests here do, so that this
// pointer is released before the scope goes.
atl::CComPtr<IFqStackPanel> NewStack(RECT rect, FrameScope &scope)
{
    atl::CComPtr<IFqStackPanel> stack = Create<IFqStackPanel>(IID_IFqStackPanel);
    stack->put_rect(rect);
    scope.Keep(stack);
    return stack;
}

CFqStackPanel *StackImpl(IFqFrame *panel) { return static_cast<CFqStackPanel *>(FqFrameImpl(panel)); }

// Passes -1 for both sizes. The flow rows of the table show that the panel then still wraps by its
// own 200 x 100.
SIZE Measure(IFqFrame *panel)
{
    SIZE s = {0, 0};
    StackImpl(panel)->CalcSize(-1, -1, &s);
    return s;
}

// Orders frames by their width; a broken comparer answers at random or always "before".
class WidthSort : public TestStackDispatch<IFqElementSort, &IID_IFqElementSort> {
public:
    // The rule is exchangeable, so the same class serves as a good comparer and as a broken one.
    std::function<BOOL(IFqFrame *, IFqFrame *)> rule;
    // Lets a test prove that no comparison ran, as while the panel is locked.
    int calls = 0;
    // The panel hands over elements, while the rules need frames, so both are queried first. The
    // rule's BOOL is passed on unchanged, which lets a test answer with a nonzero value other than
    // TRUE.
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *before) override
    {
        ++calls;
        atl::CComPtr<IFqFrame> fa, fb;
        fa.QueryFrom(a);
        fb.QueryFrom(b);
        *before = rule(fa, fb);
        return S_OK;
    }
};

// Reads the current rectangle. It can serve as a sort key because a plain vertical layout changes
// the positions of the items but not their widths.
LONG Width(IFqFrame *f)
{
    RECT r = RectOf(f);
    return r.right - r.left;
}

} // namespace

TEST(StackPanel, ArrangesEachOrientation)
{
    const RECT none = {0, 0, 0, 0};
    struct Case {
        const char *name;
        // In the split orientations the visible items get equal slots, and the pixels left over go
        // to the first ones: 100 over three gives 34, 33 and 33, so tops at 0, 34 and 67; 200
        // gives 67, 67 and 66. The items keep their own size within the slots.
        int orientation;
        // In the plain stacks the items take the size of the first one, 40 x 20 in the table. In
        // the flows they keep their size but stand in cells as large as the first item, so a 5 x 5
        // item follows at y 40 and the next column starts at x 30.
        BOOL same;
        // The index of the item that takes the space the others leave, and the full size across:
        // 100 - 20 - 30 = 50 high and 200 wide in the vertical row, 200 - 30 - 40 = 130 wide in
        // the horizontal one. An index of -1 or beyond the end means the last item.
        int fillItem;
        // Moves the items but is not part of the measure: with 4 at the top each rectangle is 4
        // lower, and the measured height stays 60.
        RECT padding;
        // Margins add to the way along the stack. In the first row the second item has 2 above and
        // 3 below: it starts at 20 + 2 = 22, ends at 47, and the third starts at 50.
        std::vector<Item> items;
        // One rectangle per item, hidden ones included. Those keep the rectangle they came with
        // and take no space.
        std::vector<RECT> expect;
        // The flows measure the full panel along the direction in which they wrap and the used
        // space across: three 40 high items make columns 30 and 25 wide, so 55 x 100. With a fill
        // item the measure is the whole panel.
        SIZE measured;
    } cases[] = {
        {"vertical", FQSTACK_VERTICAL, FALSE, kFqNoFillItem, none,
         {{{0, 0, 40, 20}, none, false}, {{0, 0, 30, 25}, {0, 2, 0, 3}, false}, {{0, 0, 50, 10}, none, false}},
         {{0, 0, 40, 20}, {0, 22, 30, 47}, {0, 50, 50, 60}}, {50, 60}},
        {"vertical with a top padding", FQSTACK_VERTICAL, FALSE, kFqNoFillItem, {0, 4, 0, 0},
         {{{0, 0, 40, 20}, none, false}, {{0, 0, 30, 25}, {0, 2, 0, 3}, false}, {{0, 0, 50, 10}, none, false}},
         {{0, 4, 40, 24}, {0, 26, 30, 51}, {0, 54, 50, 64}}, {50, 60}},
        {"vertical skips a hidden item", FQSTACK_VERTICAL, FALSE, kFqNoFillItem, none,
         {{{5, 5, 15, 15}, none, true}, {{0, 0, 40, 20}, none, false}},
         {{5, 5, 15, 15}, {0, 0, 40, 20}}, {40, 20}},
        {"horizontal", FQSTACK_HORIZONTAL, FALSE, kFqNoFillItem, none,
         {{{0, 0, 40, 20}, {1, 0, 2, 0}, false}, {{0, 0, 30, 25}, none, false}},
         {{1, 0, 41, 20}, {43, 0, 73, 25}}, {73, 25}},
        {"vertical, same", FQSTACK_VERTICAL, TRUE, kFqNoFillItem, none,
         {{{0, 0, 40, 20}, none, false}, {{0, 0, 5, 5}, none, false}, {{0, 0, 7, 70}, none, false}},
         {{0, 0, 40, 20}, {0, 20, 40, 40}, {0, 40, 40, 60}}, {40, 60}},
        {"horizontal, same", FQSTACK_HORIZONTAL, TRUE, kFqNoFillItem, none,
         {{{0, 0, 40, 20}, none, false}, {{0, 0, 5, 5}, none, false}},
         {{0, 0, 40, 20}, {40, 0, 80, 20}}, {80, 20}},
        {"vertical flow: two 40-high items per column", FQSTACK_VERTICAL_FLOW, FALSE, kFqNoFillItem, none,
         {{{0, 0, 30, 40}, none, false}, {{0, 0, 20, 40}, none, false}, {{0, 0, 25, 40}, none, false}},
         {{0, 0, 30, 40}, {0, 40, 20, 80}, {30, 0, 55, 40}}, {55, 100}},
        {"vertical flow places the last column when the last item is hidden", FQSTACK_VERTICAL_FLOW, FALSE,
         kFqNoFillItem, none,
         {{{0, 0, 30, 40}, none, false}, {{0, 0, 20, 40}, none, false}, {{0, 0, 25, 40}, none, false},
          {{9, 9, 19, 19}, none, true}},
         {{0, 0, 30, 40}, {0, 40, 20, 80}, {30, 0, 55, 40}, {9, 9, 19, 19}}, {55, 100}},
        {"horizontal flow wraps rows at the right edge", FQSTACK_HORIZONTAL_FLOW, FALSE, kFqNoFillItem, none,
         {{{0, 0, 120, 10}, none, false}, {{0, 0, 70, 20}, none, false}, {{0, 0, 50, 15}, none, false}},
         {{0, 0, 120, 10}, {120, 0, 190, 20}, {0, 20, 50, 35}}, {200, 35}},
        {"vertical flow, same", FQSTACK_VERTICAL_FLOW, TRUE, kFqNoFillItem, none,
         {{{0, 0, 30, 40}, none, false}, {{0, 0, 5, 5}, none, false}, {{0, 0, 5, 5}, none, false}},
         {{0, 0, 30, 40}, {0, 40, 5, 45}, {30, 0, 35, 5}}, {60, 100}},
        {"horizontal flow, same", FQSTACK_HORIZONTAL_FLOW, TRUE, kFqNoFillItem, none,
         {{{0, 0, 90, 10}, none, false}, {{0, 0, 5, 5}, none, false}, {{0, 0, 5, 5}, none, false}},
         {{0, 0, 90, 10}, {90, 0, 95, 5}, {0, 10, 5, 15}}, {200, 20}},
        {"vertical split with a hidden item in front", FQSTACK_VERTICAL_SPLIT, FALSE, kFqNoFillItem, none,
         {{{1, 1, 2, 2}, none, true}, {{0, 0, 10, 10}, none, false}, {{0, 0, 10, 10}, none, false},
          {{0, 0, 10, 10}, none, false}},
         {{1, 1, 2, 2}, {0, 0, 10, 10}, {0, 34, 10, 44}, {0, 67, 10, 77}}, {10, 30}},
        {"horizontal split shares the width", FQSTACK_HORIZONTAL_SPLIT, FALSE, kFqNoFillItem, none,
         {{{0, 0, 10, 10}, none, false}, {{0, 0, 10, 10}, none, false}, {{0, 0, 10, 10}, none, false}},
         {{0, 0, 10, 10}, {67, 0, 77, 10}, {134, 0, 144, 10}}, {30, 10}},
        {"vertical, fillItem 1", FQSTACK_VERTICAL, FALSE, 1, none,
         {{{0, 0, 10, 20}, none, false}, {{0, 0, 10, 1}, none, false}, {{0, 0, 10, 30}, none, false}},
         {{0, 0, 10, 20}, {0, 20, 200, 70}, {0, 70, 10, 100}}, {200, 100}},
        {"vertical, fillItem beyond the items fills the last", FQSTACK_VERTICAL, FALSE, 5, none,
         {{{0, 0, 10, 20}, none, false}, {{0, 0, 10, 30}, none, false}, {{0, 0, 10, 1}, none, false}},
         {{0, 0, 10, 20}, {0, 20, 10, 50}, {0, 50, 200, 100}}, {200, 100}},
        {"horizontal, fillItem -1", FQSTACK_HORIZONTAL, FALSE, kFqLastFillItem, none,
         {{{0, 0, 30, 10}, none, false}, {{0, 0, 1, 10}, none, false}},
         {{0, 0, 30, 10}, {30, 0, 200, 100}}, {200, 100}},
        {"horizontal, fillItem 0", FQSTACK_HORIZONTAL, FALSE, 0, none,
         {{{0, 0, 1, 10}, none, false}, {{0, 0, 30, 10}, none, false}, {{0, 0, 40, 10}, none, false}},
         {{0, 0, 130, 100}, {130, 0, 160, 10}, {160, 0, 200, 10}}, {200, 100}},
        {"an unknown orientation places nothing", 6, FALSE, kFqNoFillItem, none,
         {{{3, 4, 13, 14}, none, false}}, {{3, 4, 13, 14}}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameScope scope;
        atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 200, 100}, scope);
        stack->put_padding(c.padding);
        stack->put_orientation(c.orientation);
        stack->put_same(c.same);
        stack->SetLayoutOnInsert(TRUE);
        std::vector<IFqFrame *> kids;
        for (const Item &item : c.items) {
            IFqFrame *kid = scope.Child(item.rect, item.margin);
            // Hidden before it goes in, so that no layout pass on insertion can give it a place;
            // its rectangle is expected to stay as it was.
            if (item.hidden)
                kid->put_hidden(TRUE);
            ASSERT_EQ(S_OK, stack->InsertChild(kid, nullptr));
            kids.push_back(kid);
        }
        // Set after the last insertion. With layout on insertion, a fill item of -1 or beyond the
        // end would otherwise stretch each new item in turn, since each is the last one for a
        // moment.
        stack->put_fillItem(c.fillItem);
        stack->DoLayout();
        for (size_t i = 0; i < kids.size(); ++i)
            EXPECT_EQ(c.expect[i], RectOf(kids[i])) << "item " << i;
        SIZE measured = Measure(stack);
        EXPECT_EQ(c.measured.cx, measured.cx);
        EXPECT_EQ(c.measured.cy, measured.cy);
    }
}

TEST(StackPanel, GrownItemMovesOnlyItselfAndTheItemsAfterIt)
{
    // With a top padding as well, because a partial pass must start from the place of the changed
    // item and not add the padding once more.
    for (LONG padTop : {0, 4}) {
        SCOPED_TRACE(padTop);
        FrameScope scope;
        atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 200, 100}, scope);
        stack->put_padding({0, padTop, 0, 0});
        IFqFrame *a = scope.Child({0, 0, 10, 20});
        IFqFrame *b = scope.Child({0, 0, 10, 30});
        IFqFrame *c = scope.Child({0, 0, 10, 10});
        for (IFqFrame *kid : {a, b, c})
            stack->InsertChild(kid, nullptr);
        stack->DoLayout();
        EXPECT_EQ(padTop + 50, RectOf(c).top);
        // Moved sideways by hand: a pass over the first item would put it back at the left.
        a->put_rect({60, padTop, 70, padTop + 20});
        // The size change alone starts the layout; the test calls none. The second item grows from
        // 30 to 35, so the third moves from 50 to 55, both counted from the padding.
        b->put_size({10, 35});
        EXPECT_EQ((RECT{60, padTop, 70, padTop + 20}), RectOf(a));
        EXPECT_EQ((RECT{0, padTop + 20, 10, padTop + 55}), RectOf(b));
        EXPECT_EQ((RECT{0, padTop + 55, 10, padTop + 65}), RectOf(c));
    }
}

TEST(StackPanel, ItemOrderIsKeptApartFromTheChildren)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 200, 100}, scope);
    IFqFrame *a = scope.Child({0, 0, 10, 10});
    IFqFrame *b = scope.Child({0, 0, 10, 20});
    IFqFrame *c = scope.Child({0, 0, 10, 30});
    stack->InsertChild(a, nullptr);
    // An index equal to the item count appends. These two frames come in through InsertItem alone,
    // and the order becomes b, a, c.
    EXPECT_EQ(S_OK, stack->InsertItem(c, 1));
    EXPECT_EQ(S_OK, stack->InsertItem(b, 0));
    EXPECT_EQ(E_FAIL, stack->InsertItem(b, 0)); // already in the order
    // Three items are in the order, so 3 would still append and 4 is refused.
    EXPECT_EQ(E_FAIL, stack->InsertItem(scope.Child({0, 0, 1, 1}), 4));
    stack->DoLayout();
    EXPECT_EQ((RECT{0, 0, 10, 20}), RectOf(b));
    EXPECT_EQ((RECT{0, 20, 10, 30}), RectOf(a));
    EXPECT_EQ((RECT{0, 30, 10, 60}), RectOf(c));

    // Unlike an insertion, a move needs an existing position, so the item count itself is refused
    // here. A frame that is not in the order cannot be moved either.
    EXPECT_EQ(E_FAIL, stack->MoveItem(a, 3)); // the item count
    EXPECT_EQ(E_FAIL, stack->MoveItem(scope.Child({0, 0, 1, 1}), 0));
    EXPECT_EQ((RECT{0, 20, 10, 30}), RectOf(a));
    // The index is the position after the move: the order becomes b, c, a, and a starts at 20 + 30
    // = 50. The move lays the items out by itself.
    EXPECT_EQ(S_OK, stack->MoveItem(a, 2));
    EXPECT_EQ((RECT{0, 50, 10, 60}), RectOf(a));

    atl::CComPtr<IFqFrame> item;
    EXPECT_EQ(S_OK, stack->GetItem(2, &item));
    EXPECT_EQ(a, item.p);
    // Emptied first, so that the null check below shows that the failed calls wrote nothing.
    item.Release();
    EXPECT_EQ(E_FAIL, stack->GetItem(3, &item));
    EXPECT_EQ(E_FAIL, stack->GetItem(-1, &item));
    EXPECT_EQ(nullptr, item.p);

    // Removing a child takes it out of the item order too, and the items behind it move up: c is
    // now the first.
    EXPECT_EQ(S_OK, stack->RemoveChild(b));
    EXPECT_EQ(S_OK, stack->GetItem(0, &item));
    EXPECT_EQ(c, item.p);
    EXPECT_EQ(E_FAIL, stack->InsertChild(nullptr, nullptr));
}

TEST(StackPanel, SortsByTheComparerAndDefersWhileLocked)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 200, 100}, scope);
    std::vector<IFqFrame *> kids;
    // Two items are equally wide, which makes a sort that is not stable visible.
    for (LONG w : {30, 10, 20, 10})
        kids.push_back(scope.Child({0, 0, w, 5}));
    for (IFqFrame *kid : kids)
        stack->InsertChild(kid, nullptr);
    WidthSort sorter;
    sorter.rule = [](IFqFrame *a, IFqFrame *b) { return Width(a) < Width(b) ? TRUE : FALSE; };
    atl::CComPtr<IFqItemContainer> container;
    ASSERT_EQ(S_OK, container.QueryFrom(stack));
    EXPECT_EQ(S_OK, container->SetSorter(&sorter));

    stack->Lock();
    // While the panel is locked, S_OK means that the request was noted. The comparer is not called
    // until Unlock, which then sorts and places the items in one go.
    EXPECT_EQ(S_OK, container->Sort());
    EXPECT_TRUE(StackImpl(stack)->IsSortPending());
    EXPECT_EQ(0, sorter.calls);
    stack->Unlock();
    EXPECT_FALSE(StackImpl(stack)->IsSortPending());
    // Stable: the two 10-wide items keep their order.
    std::vector<IFqFrame *> expected = {kids[1], kids[3], kids[2], kids[0]};
    for (int i = 0; i < 4; ++i) {
        atl::CComPtr<IFqFrame> item;
        stack->GetItem(i, &item);
        EXPECT_EQ(expected[i], item.p) << i;
        // Each item is 5 high, so the tops show that the layout followed the new order.
        EXPECT_EQ(i * 5, RectOf(item).top) << i;
    }
    // The panel still refers to the sorter, which was declared after the panel and is therefore
    // destroyed before it. Without this call the panel would be left with a pointer to a dead
    // object.
    container->SetSorter(nullptr);
}

TEST(StackPanel, InconsistentComparerLeavesAPermutation)
{
    struct Rule {
        const char *name;
        std::function<BOOL(IFqFrame *, IFqFrame *)> rule;
    };
    // A fixed seed makes the random answers the same in each run, so a failure can be repeated. It
    // is declared before the rules because one of them holds a reference to it.
    unsigned seed = 12345;
    Rule rules[] = {
        {"always before", [](IFqFrame *, IFqFrame *) { return TRUE; }},
        {"random", [&seed](IFqFrame *, IFqFrame *) {
             // A linear congruential generator; the unsigned overflow is defined and wanted. The
             // answer comes from bit 16, because the lowest bits of such a generator repeat after
             // very few steps.
             seed = seed * 1103515245u + 12345u;
             return (BOOL)((seed >> 16) & 1);
         }},
        {"a nonzero other than TRUE means before", [](IFqFrame *a, IFqFrame *b) {
             // Puts the wider frame first and says so with -1. A sort that compared the answer
             // with TRUE would take it for "not before" and leave the wrong order.
             return Width(a) > Width(b) ? (BOOL)-1 : FALSE;
         }},
    };
    for (const Rule &r : rules) {
        SCOPED_TRACE(r.name);
        FrameScope scope;
        atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 200, 1000}, scope);
        std::vector<IFqFrame *> kids;
        for (int i = 0; i < 37; ++i) {
            // 7 and 37 have no common divisor, so the 37 items get each width from 1 to 37 exactly
            // once, in mixed order: 1, 8, 15 and so on. With no equal widths the last rule has a
            // single right result.
            kids.push_back(scope.Child({0, 0, 1 + (i * 7) % 37, 5}));
            stack->InsertChild(kids.back(), nullptr);
        }
        WidthSort sorter;
        sorter.rule = r.rule;
        stack->SetSorter(&sorter);
        // The sort has to end and succeed for each rule. Contradictory answers may give any order,
        // but no item may get lost or appear twice.
        EXPECT_EQ(S_OK, stack->Sort(0));
        std::vector<IFqFrame *> seen;
        for (int i = 0; i < 37; ++i) {
            atl::CComPtr<IFqFrame> item;
            ASSERT_EQ(S_OK, stack->GetItem(i, &item));
            seen.push_back(item);
        }
        // Both lists are sorted by pointer value, so the comparison ignores the order and finds a
        // lost or doubled item.
        std::vector<IFqFrame *> sortedSeen(seen), sortedKids(kids);
        std::sort(sortedSeen.begin(), sortedSeen.end());
        std::sort(sortedKids.begin(), sortedKids.end());
        EXPECT_EQ(sortedKids, sortedSeen);
        // The order itself is checked just for the rule that is consistent: widths must not
        // increase from one item to the next.
        if (std::string(r.name).find("nonzero") != std::string::npos) {
            for (int i = 1; i < 37; ++i)
                EXPECT_GE(Width(seen[i - 1]), Width(seen[i]));
        }
        // The sorter ends with this pass of the loop, before the panel does, so the panel has to
        // let go of it first.
        stack->SetSorter(nullptr);
    }
}

TEST(StackPanel, MarkupAttributes)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 200, 100}, scope);
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    Util::Metadata::Put(node, L"orientation", FQSTACK_HORIZONTAL_SPLIT);
    Util::Metadata::PutBOOL(node, L"same", TRUE);
    // The plain -1 in the attribute is the same value as the constant for the last item, and it
    // must arrive with its sign.
    Util::Metadata::Put(node, L"fillItem", -1);
    EXPECT_EQ(S_OK, stack->ParseAttributes(node));
    int value = 0;
    BOOL same = FALSE;
    stack->get_orientation(&value);
    EXPECT_EQ(FQSTACK_HORIZONTAL_SPLIT, value);
    stack->get_same(&same);
    EXPECT_TRUE(same);
    stack->get_fillItem(&value);
    EXPECT_EQ(kFqLastFillItem, value);
    // Without a node the result is 1, which is S_FALSE: nothing was read, but it does not count as
    // a failure.
    EXPECT_EQ(1, StackImpl(stack)->ParseAttributes(nullptr));
}
