// The dock panel: strips taken from the free space in insertion order, the fill child ending the pass,
// the minimum fill size, hidden children, top children measured for the inner width, unlock.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "layout/CFqDockPanel.h"

namespace {
const int kNoDock = -1; // no attach parameters at all

struct DockChild {
    int dock;
    RECT rect;   // size taken from here
    RECT margin;
};

// The scope is handed in by the caller because the panel has to stay registered there after this
// function returns.
atl::CComPtr<IFqDockPanel> NewDock(RECT rect, FrameScope &scope)
{
    atl::CComPtr<IFqDockPanel> dock = Create<IFqDockPanel>(IID_IFqDockPanel);
    dock->put_rect(rect);
    scope.Keep(dock);
    return dock;
}
} // namespace

// First case, in a panel of 200 by 100: the first strip starts after its margin at 2 and ends at
// 32, and its right margin moves the free space to 36. The second adds its margin of 1 and lies
// from 37 to 57. The right strip ends at 200 - 5 = 195 and starts at 170. The fill child gets what
// is left, 57 to 170.
TEST(DockPanel, PlacesChildrenInInsertionOrder)
{
    struct Case {
        const char *name;
        // -1 sets no minimum in that direction. With 150 of 200 pixels reserved, a strip of 80 is
        // cut to 50, even when no fill child is there to use the room. With 70 of 100 reserved in
        // height, the top strip takes its 20 and the bottom one gets the remaining 10.
        SIZE minFill;
        // Left, top, right, bottom. {5, 6, 7, 8} leaves 5 to 193 across and 6 to 92 down, from
        // which strips and their margins are then taken.
        RECT padding;
        std::vector<DockChild> children;
        std::vector<RECT> expect;
    } cases[] = {
        {"two lefts side by side, then a right, then fill", {-1, -1}, {0, 0, 0, 0},
         {{FQDOCK_LEFT, {0, 0, 30, 10}, {2, 3, 4, 5}},
          {FQDOCK_LEFT, {0, 0, 20, 10}, {1, 0, 0, 0}},
          {FQDOCK_RIGHT, {0, 0, 25, 10}, {0, 0, 5, 0}},
          {FQDOCK_FILL, {0, 0, 1, 1}, {0, 0, 0, 0}}},
         {{2, 3, 32, 95}, {37, 0, 57, 100}, {170, 0, 195, 100}, {57, 0, 170, 100}}},
        {"top and bottom inside the padding", {-1, -1}, {5, 6, 7, 8},
         {{FQDOCK_TOP, {0, 0, 10, 20}, {0, 1, 0, 2}},
          {FQDOCK_BOTTOM, {0, 0, 10, 15}, {0, 3, 0, 4}},
          {FQDOCK_FILL, {0, 0, 1, 1}, {1, 1, 1, 1}}},
         {{5, 7, 193, 27}, {5, 73, 193, 88}, {6, 30, 192, 69}}},
        {"a child without parameters fills; later ones are never placed", {-1, -1}, {0, 0, 0, 0},
         {{kNoDock, {0, 0, 5, 5}, {0, 0, 0, 0}}, {FQDOCK_LEFT, {1, 2, 11, 12}, {0, 0, 0, 0}}},
         {{0, 0, 200, 100}, {1, 2, 11, 12}}},
        {"an unknown dock value is listed but never placed", {-1, -1}, {0, 0, 0, 0},
         {{9, {3, 3, 13, 13}, {0, 0, 0, 0}}, {FQDOCK_FILL, {0, 0, 1, 1}, {0, 0, 0, 0}}},
         {{3, 3, 13, 13}, {0, 0, 200, 100}}},
        {"a left child gives way to the minimum fill width", {150, -1}, {0, 0, 0, 0},
         {{FQDOCK_LEFT, {0, 0, 80, 10}, {0, 0, 0, 0}}, {FQDOCK_FILL, {0, 0, 1, 1}, {0, 0, 0, 0}}},
         {{0, 0, 50, 100}, {50, 0, 200, 100}}},
        {"a right child gives way too", {150, -1}, {0, 0, 0, 0},
         {{FQDOCK_RIGHT, {0, 0, 80, 10}, {0, 0, 0, 0}}},
         {{150, 0, 200, 100}}},
        {"top and bottom give way to the minimum fill height", {-1, 70}, {0, 0, 0, 0},
         {{FQDOCK_TOP, {0, 0, 10, 20}, {0, 0, 0, 0}}, {FQDOCK_BOTTOM, {0, 0, 10, 20}, {0, 0, 0, 0}}},
         {{0, 0, 200, 20}, {0, 90, 200, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameScope scope;
        atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 10, 10}, scope);
        dock->put_minFillSize(c.minFill);
        dock->put_padding(c.padding);
        std::vector<IFqFrame *> kids;
        for (const DockChild &d : c.children) {
            IFqFrame *kid = scope.Child(d.rect, d.margin);
            // Stays null for kNoDock, which is another case than parameters with an unknown dock
            // value: the first fills, the second is not placed.
            atl::CComPtr<IJvData> params;
            if (d.dock != kNoDock)
                params = Params({{L"dock", d.dock}});
            ASSERT_EQ(S_OK, dock->InsertChild(kid, params));
            kids.push_back(kid);
        }
        // No DoLayout call: the change of size has to lay out the children by itself. Whatever the
        // panel did to them while it was 10 by 10 must not show in the result.
        dock->put_rect({0, 0, 200, 100});
        // One index reads both lists, so a case needs as many rectangles in expect as it has
        // children.
        for (size_t i = 0; i < kids.size(); ++i)
            EXPECT_EQ(c.expect[i], RectOf(kids[i])) << "child " << i;
    }
}

TEST(DockPanel, MinimumFillSizeKeepsExactlyTheMinimum)
{
    FrameScope scope;
    atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 150, 40}, scope);
    // 150 - 100 leaves 50 for the strip of 80, and the fill child then has exactly 100, from 50 to
    // 150.
    dock->put_minFillSize({100, -1});
    IFqFrame *left = scope.Child({0, 0, 80, 10});
    IFqFrame *fill = scope.Child({0, 0, 1, 1});
    dock->InsertChild(left, Params({{L"dock", FQDOCK_LEFT}}));
    // Null parameters make this the fill child.
    dock->InsertChild(fill, nullptr);
    dock->DoLayout();
    EXPECT_EQ((RECT{0, 0, 50, 40}), RectOf(left));
    EXPECT_EQ((RECT{50, 0, 150, 40}), RectOf(fill));
}

TEST(DockPanel, HiddenChildTakesNoRoomUnlessItKeepsItsPlace)
{
    for (BOOL keepPlace : {FALSE, TRUE}) {
        FrameScope scope;
        atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 200, 100}, scope);
        IFqFrame *hidden = scope.Child({7, 7, 37, 17});
        IFqFrame *fill = scope.Child({0, 0, 1, 1});
        // Hidden alone takes the child out of the layout: it keeps its old rectangle and the fill
        // child gets all 200 pixels. With the mark set as well, it is placed as a strip of 30 and
        // the fill child starts there.
        hidden->put_hidden(TRUE);
        hidden->SetMarkFlag(keepPlace); // layout when hidden
        dock->InsertChild(hidden, Params({{L"dock", FQDOCK_LEFT}}));
        dock->InsertChild(fill, Params({{L"dock", FQDOCK_FILL}}));
        dock->DoLayout();
        if (keepPlace) {
            EXPECT_EQ((RECT{0, 0, 30, 100}), RectOf(hidden));
            EXPECT_EQ((RECT{30, 0, 200, 100}), RectOf(fill));
        } else {
            EXPECT_EQ((RECT{7, 7, 37, 17}), RectOf(hidden));
            EXPECT_EQ((RECT{0, 0, 200, 100}), RectOf(fill));
        }
    }
}

TEST(DockPanel, NullChildIsRefusedAndUnlockLaysOutAtOnce)
{
    FrameScope scope;
    atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 200, 100}, scope);
    EXPECT_EQ(E_FAIL, dock->InsertChild(nullptr, nullptr));
    IFqFrame *fill = scope.Child({0, 0, 1, 1});
    dock->Lock();
    dock->InsertChild(fill, nullptr);
    // 1 is S_FALSE: while locked, the pass is refused and the child keeps its rectangle.
    EXPECT_EQ(1, dock->DoLayout());
    EXPECT_EQ((RECT{0, 0, 1, 1}), RectOf(fill));
    // No DoLayout after this: Unlock must make up for the refused pass itself.
    dock->Unlock();
    EXPECT_EQ((RECT{0, 0, 200, 100}), RectOf(fill));
}

TEST(DockPanel, RemovedChildIsNoLongerPlaced)
{
    FrameScope scope;
    atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 200, 100}, scope);
    IFqFrame *left = scope.Child({0, 0, 40, 10});
    IFqFrame *fill = scope.Child({0, 0, 1, 1});
    dock->InsertChild(left, Params({{L"dock", FQDOCK_LEFT}}));
    dock->InsertChild(fill, nullptr);
    dock->DoLayout();
    EXPECT_EQ(S_OK, dock->RemoveChild(left));
    dock->DoLayout();
    EXPECT_EQ((RECT{0, 0, 200, 100}), RectOf(fill));
    // Starts at 0 so that the -1 below, the value of a panel whose minimum was not set, must have
    // been written by the getter.
    SIZE min = {0, 0};
    dock->get_minFillSize(&min);
    EXPECT_EQ(-1, min.cx);
    EXPECT_EQ(-1, min.cy);
}

// A strip squeezed by the minimum fill size comes back at its own width when the panel grows again.
TEST(DockPanel, SqueezedStripKeepsItsOwnWidth)
{
    // The strip's own width is 80. At 120 wide, 120 - 100 leaves it 20; at 50 the remainder is
    // -50. Back at 300 there is room for 200, so it must return to 80 and not to a width left by
    // the earlier passes.
    FrameScope scope;
    atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 300, 40}, scope);
    dock->put_minFillSize({100, -1});
    IFqFrame *left = scope.Child({0, 0, 80, 10});
    dock->InsertChild(left, Params({{L"dock", FQDOCK_LEFT}}));
    dock->put_rect({0, 0, 120, 40});
    EXPECT_EQ((RECT{0, 0, 20, 40}), RectOf(left));
    dock->put_rect({0, 0, 50, 40}); // narrower than the minimum: the strip turns inside out
    dock->put_rect({0, 0, 300, 40});
    EXPECT_EQ((RECT{0, 0, 80, 40}), RectOf(left));
    left->put_size({60, 40}); // its own change counts
    EXPECT_EQ((RECT{0, 0, 60, 40}), RectOf(left));
}

TEST(DockPanel, MinimumFillSizeFromMarkup)
{
    FrameScope scope;
    atl::CComPtr<IFqDockPanel> dock = NewDock({0, 0, 200, 100}, scope);
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    EXPECT_EQ(S_OK, dock->ParseAttributes(node)); // absent: unchanged
    SIZE min = {0, 0};
    dock->get_minFillSize(&min);
    EXPECT_EQ(-1, min.cx);
    // Called on the implementing class, not through the interface pointer; 1 is S_FALSE, the
    // answer to a null node.
    EXPECT_EQ(1, static_cast<CFqDockPanel *>(FqFrameImpl(dock))->ParseAttributes(nullptr));
}
