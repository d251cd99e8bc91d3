// The layout protocol every panel follows: refused while locked or during a pass and kept for the next
// paint, the relayout flag, removals outside a native window, the order of a size change, and how far
// a change deep in a tree reaches.
#include <gtest/gtest.h>

#include <functional>

#include <ocidl.h>

#include "LayoutTestSupport.h"
#include "TestDispatchObject.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "layout/CFqGridPanel.h"
#include "layout/CFqStackPanel.h"

namespace {

// The cast is unchecked, so the frame passed in must be a panel.
CFqPanel *PanelImpl(IFqFrame *panel) { return static_cast<CFqPanel *>(FqFrameImpl(panel)); }

// Sends a paint message straight to one frame and sets no canvas: the tests need it only to make a
// panel run a layout it had put off.
void Paint(IFqFrame *frame)
{
    tagPaintArg arg;
    FqInitFrameMsg(&arg, FQMSG_PAINT);
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), &handled, &result, TRUE);
}

// Runs a callback when a message of one id reaches the hooked frame as its target.
class TargetHook : public TestStackDispatch<IFqMsgHook, &IID_IFqMsgHook> {
public:
    DWORD id = 0;
    std::function<void()> seen;
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (record->dwMsgId == id && seen)
            seen();
        return S_OK;
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
};

atl::CComPtr<IFqStackPanel> NewStack(RECT rect, FrameScope &scope)
{
    atl::CComPtr<IFqStackPanel> stack = Create<IFqStackPanel>(IID_IFqStackPanel);
    stack->put_rect(rect);
    // The scope's own reference keeps the panel alive until it is detached; panels made before
    // their children are therefore detached after them.
    scope.Keep(stack);
    return stack;
}

} // namespace

TEST(PanelBase, CoclassesAnswerThePanelInterfacesButNotTheControl)
{
    const IID *keys[] = {&IID_IFqDockPanel, &IID_IFqStackPanel, &IID_IFqGridPanel};
    for (const IID *key : keys) {
        atl::CComPtr<IFqPanel> panel = Create<IFqPanel>(*key);
        ASSERT_TRUE(panel);
        atl::CComPtr<IUnknown> unknown;
        const IID *answered[] = {key, &IID_IFqPanel, &IID_IFqFrame, &IID_IFqElement, &IID_IDispatch,
                                 &IID_IFqMsgHookSupporter, &IID_IFqFrameMsgHandler, &IID_IFqCalcSizeSupporter,
                                 &IID_IProvideClassInfo};
        for (const IID *iid : answered) {
            unknown.Release();
            EXPECT_EQ(S_OK, unknown.QueryFrom(panel, *iid));
        }
        unknown.Release();
        EXPECT_EQ(E_NOINTERFACE, unknown.QueryFrom(panel, IID_IFqControl));
        unknown.Release();
        HRESULT container = unknown.QueryFrom(panel, IID_IFqItemContainer);
        // Compares addresses, which works because `keys` holds pointers to the same IID objects;
        // only the stack panel is expected to answer as an item container.
        EXPECT_EQ(key == &IID_IFqStackPanel ? S_OK : E_NOINTERFACE, container);
        panel->Detach();
    }
}

TEST(PanelBase, LockedPanelDefersLayoutToTheNextPaint)
{
    FrameScope scope;
    atl::CComPtr<IFqGridPanel> grid = Create<IFqGridPanel>(IID_IFqGridPanel);
    scope.Keep(grid);
    grid->put_rect({0, 0, 100, 100});
    grid->AddRow(FQGRID_FIXED, 10);
    grid->AddColumn(FQGRID_FIXED, 10);
    grid->AddColumn(FQGRID_FIXED, 20);
    IFqFrame *cell = scope.Child({0, 0, 5, 5});
    // Column 0 is 10 wide, so column 1 starts at x = 10; the cell keeps its own 5 by 5 size inside
    // the larger slot.
    ASSERT_EQ(S_OK, grid->InsertChild(cell, Params({{L"row", 0}, {L"column", 1}})));
    EXPECT_EQ((RECT{10, 0, 15, 5}), RectOf(cell));

    grid->Lock();
    // A refused layout returns 1 and is remembered: the new width of 40 shows neither here nor at
    // Unlock, only after Paint, when column 1 starts at 40.
    EXPECT_EQ(1, grid->DoLayout());
    EXPECT_EQ(S_OK, grid->SetColumn(0, FQGRID_FIXED, 40)); // its layout is refused too
    EXPECT_EQ((RECT{10, 0, 15, 5}), RectOf(cell));
    EXPECT_TRUE(PanelImpl(grid)->IsLayoutPending());
    grid->Unlock(); // the grid keeps its layout for the paint
    EXPECT_EQ((RECT{10, 0, 15, 5}), RectOf(cell));
    Paint(grid);
    EXPECT_EQ((RECT{40, 0, 45, 5}), RectOf(cell));
    EXPECT_FALSE(PanelImpl(grid)->IsLayoutPending());
}

TEST(PanelBase, ChildResizedDuringAPassWaitsForThePaint)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 100, 100}, scope);
    stack->put_orientation(FQSTACK_VERTICAL_SPLIT);
    IFqFrame *a = scope.Child({0, 0, 10, 10});
    IFqFrame *b = scope.Child({0, 0, 10, 10});
    // Anchored at both corners, a child fills its whole slot, so each split resizes it and raises
    // the size change under test.
    a->put_anchor(CJvBSTR(L"TOPLEFT,BOTTOMRIGHT"));
    b->put_anchor(CJvBSTR(L"TOPLEFT,BOTTOMRIGHT"));
    // Each child's size change during the split arrives while the pass runs: no nested pass.
    int nestedPasses = 0;
    TargetHook hook;
    hook.id = FQMSG_SIZECHANGE;
    // Counts only size changes of `a` that arrive while the stack is not in a pass, so 0 means
    // they all came from inside one.
    hook.seen = [&] { nestedPasses += PanelImpl(stack)->IsInLayout() ? 0 : 1; };
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    hooks.QueryFrom(a);
    hooks->AddMsgHook(&hook);
    stack->InsertChild(a, nullptr);
    stack->InsertChild(b, nullptr);
    EXPECT_EQ((RECT{0, 0, 100, 50}), RectOf(a));
    EXPECT_EQ((RECT{0, 50, 100, 100}), RectOf(b));
    // The area is now cut into two slots 50 wide; the size changes raised during the pass leave a
    // layout pending, which the paint clears.
    stack->put_orientation(FQSTACK_HORIZONTAL_SPLIT);
    EXPECT_EQ((RECT{0, 0, 50, 100}), RectOf(a));
    EXPECT_EQ((RECT{50, 0, 100, 100}), RectOf(b));
    EXPECT_EQ(0, nestedPasses);
    EXPECT_TRUE(PanelImpl(stack)->IsLayoutPending());
    Paint(stack);
    EXPECT_FALSE(PanelImpl(stack)->IsLayoutPending());
    // `hook` is a local declared after `scope`, so it is destroyed before the scope detaches the
    // frames and has to be removed first.
    hooks->DelMsgHook(&hook);
}

TEST(PanelBase, RelayoutFlagZeroMovesNothing)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 100, 100}, scope);
    IFqFrame *a = scope.Child({0, 0, 10, 10});
    IFqFrame *b = scope.Child({0, 0, 10, 10});
    stack->InsertChild(a, nullptr);
    stack->InsertChild(b, nullptr);
    EXPECT_EQ((RECT{0, 10, 10, 20}), RectOf(b));
    // Only the position changes, the size stays 10 by 10; the test counts on such a move to start
    // no layout by itself.
    b->put_rect({50, 50, 60, 60});
    // Flag 0 answers 1 and leaves `b` where it is; flag 1 answers 0 and runs the pass that puts it
    // back under `a`, at y = 10.
    EXPECT_EQ(1, stack->OnChildLayoutChanged(b, 0));
    EXPECT_EQ((RECT{50, 50, 60, 60}), RectOf(b));
    EXPECT_EQ(0, stack->OnChildLayoutChanged(b, 1));
    EXPECT_EQ((RECT{0, 10, 10, 20}), RectOf(b));
}

TEST(PanelBase, RemovalOutsideANativeWindowDoesNotLayOutAgain)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 100, 100}, scope);
    IFqFrame *a = scope.Child({0, 0, 10, 10});
    IFqFrame *b = scope.Child({0, 0, 10, 10});
    stack->InsertChild(a, nullptr);
    stack->InsertChild(b, nullptr);
    EXPECT_EQ(S_OK, stack->RemoveChild(a));
    // A new pass would have moved `b` up to y = 0, so its old place at 10 shows that none ran.
    EXPECT_EQ((RECT{0, 10, 10, 20}), RectOf(b));
    EXPECT_EQ(S_FALSE, stack->RemoveChild(a)); // the frame's answer for a frame that is no child
}

TEST(PanelBase, OwnSizeChangeLaysOutBeforeItIsRouted)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> stack = NewStack({0, 0, 100, 100}, scope);
    stack->put_orientation(FQSTACK_HORIZONTAL_SPLIT);
    IFqFrame *a = scope.Child({0, 0, 10, 10});
    IFqFrame *b = scope.Child({0, 0, 10, 10});
    stack->InsertChild(a, nullptr);
    stack->InsertChild(b, nullptr);
    RECT seenB = {0, 0, 0, 0};
    TargetHook hook;
    hook.id = FQMSG_SIZECHANGE;
    // Notes where `b` is when the stack's own size change reaches the hook. A width of 300 gives
    // slots of 150, so x = 150 means the pass was already done; before it `b` was at 50.
    hook.seen = [&] { seenB = RectOf(b); };
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    hooks.QueryFrom(stack);
    hooks->AddMsgHook(&hook);
    stack->put_rect({0, 0, 300, 100});
    EXPECT_EQ((RECT{150, 0, 160, 10}), seenB);
    hooks->DelMsgHook(&hook);
}

// A leaf change in one branch relayouts the panels above it, not the panels of other branches.
TEST(PanelBase, DeepChangeRelayoutsOnlyThePanelsOnItsWayUp)
{
    FrameScope scope;
    atl::CComPtr<IFqStackPanel> root = NewStack({0, 0, 200, 400}, scope);
    atl::CComPtr<IFqStackPanel> left = NewStack({0, 0, 200, 0}, scope);
    atl::CComPtr<IFqStackPanel> right = NewStack({0, 0, 200, 50}, scope);
    left->put_autoHeight(TRUE);
    root->InsertChild(left, nullptr);
    root->InsertChild(right, nullptr);
    IFqFrame *leaf1 = scope.Child({0, 0, 20, 10});
    IFqFrame *leaf2 = scope.Child({0, 0, 20, 10});
    left->InsertChild(leaf1, nullptr);
    left->InsertChild(leaf2, nullptr);
    IFqFrame *other = scope.Child({0, 0, 20, 10});
    right->InsertChild(other, nullptr);
    Paint(root);
    Paint(left);
    Paint(right);
    EXPECT_EQ((RECT{0, 0, 200, 20}), RectOf(left));
    EXPECT_EQ((RECT{0, 20, 200, 70}), RectOf(right));

    // Moved by hand: only a pass of the right panel would put it back.
    other->put_rect({77, 33, 97, 43});
    // The leaf grows from 10 to 30, which pushes leaf2 to y = 30, `left` to a height of 40 and
    // `right` down to y = 40. `right` moves but keeps its height of 50, so it runs no pass and
    // `other` stays at (77, 33).
    leaf1->put_size({20, 30});
    EXPECT_EQ((RECT{0, 30, 20, 40}), RectOf(leaf2));
    EXPECT_EQ((RECT{0, 0, 200, 40}), RectOf(left));
    EXPECT_EQ((RECT{0, 40, 200, 90}), RectOf(right));
    EXPECT_EQ((RECT{77, 33, 97, 43}), RectOf(other));
}
