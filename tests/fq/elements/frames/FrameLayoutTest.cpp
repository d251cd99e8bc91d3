// Measuring, anchored layout and auto-size.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"

namespace {
// Keeps the reference that NewFrame hands over for each frame of a test and gives it back when the
// test's scope ends, also when an ASSERT leaves the test early. Tests must not release these
// frames themselves.
struct Owned {
    std::vector<IFqFrame *> frames;
    IFqFrame *Make(RECT r = {0, 0, 100, 100})
    {
        IFqFrame *f = NewFrame(r);
        frames.push_back(f);
        return f;
    }
    ~Owned()
    {
        // Runs newest first. The tests make a parent before its children, so a child is detached
        // while its parent still exists.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            (*it)->Detach();
            (*it)->Release();
        }
    }
};
SIZE Measure(IFqFrame *f)
{
    // The result code is not looked at, so a measuring that fails shows only in the numbers
    // compared by the caller.
    SIZE s = {0, 0};
    Impl(f)->CalcSize(-1, -1, &s);
    return s;
}
} // namespace

TEST(FrameLayout, MeasuringTable)
{
    // The expected size is the extent of the children that are not hidden: 80 is the right edge
    // and 40 the bottom edge of b. With b hidden only a counts, which leaves 50 by 20.
    struct Case {
        RECT a, b;
        bool hideB;
        SIZE expect;
    } cases[] = {
        {{0, 0, 50, 20}, {60, 10, 80, 40}, false, {80, 40}},
        {{0, 0, 50, 20}, {60, 10, 80, 40}, true, {50, 20}},
    };
    for (const Case &c : cases) {
        Owned o;
        IFqFrame *p = o.Make({0, 0, 200, 200});
        IFqFrame *a = o.Make(c.a), *b = o.Make(c.b);
        p->InsertChild(a, nullptr);
        p->InsertChild(b, nullptr);
        a->put_rect(c.a);
        b->put_rect(c.b);
        if (c.hideB)
            b->put_hidden(1);
        SIZE s = Measure(p);
        EXPECT_EQ(c.expect.cx, s.cx);
        EXPECT_EQ(c.expect.cy, s.cy);
    }
}

// An anchored child at 10..30 measures as its own extent, 30 - 10 = 20 each way. Had the space
// from the origin counted too, the result would be 30 by 30.
TEST(FrameLayout, AnchoredBoundsAreNotPinnedToTheOrigin)
{
    Owned o;
    IFqFrame *p = o.Make({0, 0, 200, 200});
    IFqFrame *a = o.Make({10, 10, 30, 30});
    // Layout is suspended before the child gets its anchor and stays so to the end, so that the
    // measuring works on the rectangle put by hand below.
    p->SuspendLayout(TRUE);
    p->InsertChild(a, nullptr);
    BSTR text = SysAllocString(L"TOPLEFT");
    a->put_anchor(text);
    SysFreeString(text);
    a->put_rect({10, 10, 30, 30});
    SIZE s = Measure(p);
    EXPECT_EQ(20, s.cx);
    EXPECT_EQ(20, s.cy);
}

TEST(FrameLayout, PaddedMeasuringAndMaxAutoSize)
{
    Owned o;
    IFqFrame *p = o.Make({0, 0, 200, 200});
    IFqFrame *a = o.Make({0, 0, 10, 10});
    p->InsertChild(a, nullptr);
    a->put_rect({0, 0, 10, 10});
    // The sides add up per axis: 10 + 2 + 4 = 16 wide and 10 + 3 + 5 = 18 high.
    p->put_padding({2, 3, 4, 5});
    atl::CComPtr<IFqCalcSizeSupporter> m;
    m.QueryFrom(p);
    SIZE s = {};
    ASSERT_EQ(S_OK, m->CalcSize(-1, -1, &s));
    EXPECT_EQ(16, s.cx);
    EXPECT_EQ(18, s.cy);
    // The limit works per axis: the width is cut from 16 to 12, while -1 leaves the height at 18.
    p->put_maxAutoSize({12, -1});
    m->CalcSize(-1, -1, &s);
    EXPECT_EQ(12, s.cx);
    EXPECT_EQ(18, s.cy);
    EXPECT_EQ(E_FAIL, m->CalcSize(-1, -1, nullptr));
}

TEST(FrameLayout, AutoWidthFollowsContentAndLockDefersIt)
{
    Owned o;
    IFqFrame *p = o.Make({0, 0, 40, 30});
    IFqFrame *a = o.Make({0, 0, 70, 10});
    p->InsertChild(a, nullptr);
    a->put_rect({0, 0, 70, 10});
    p->put_autoWidth(1);
    RECT r = {};
    p->get_rect(&r);
    // The width grows from 40 to the child's 70; the height keeps its 30 because only autoWidth is
    // on.
    EXPECT_EQ(70, r.right - r.left);
    EXPECT_EQ(30, r.bottom - r.top);

    p->Lock();
    a->put_rect({0, 0, 90, 10});
    // The child now needs 90, but the locked parent stays at 70 and is only noted as pending. The
    // count is compared with "at least 1" because it is kept for the class, not for this frame.
    p->InvalidateAutoSize();
    SIZE s = {};
    p->get_size(&s);
    EXPECT_EQ(70, s.cx);
    EXPECT_GE(CFqFrame::GetPendingAutoSizeCount(), 1u);
    // The pre-paint pass keeps the locked frame pending.
    CFqFrame::ProcessPendingAutoSizes();
    p->get_size(&s);
    EXPECT_EQ(70, s.cx);
    p->Unlock();
    // After the unlock the next size question already gives 90, with no further pass in between.
    p->get_size(&s);
    EXPECT_EQ(90, s.cx);
}

TEST(FrameLayout, PendingAutoSizesSettleOnPrePaint)
{
    Owned o;
    IFqFrame *p = o.Make({0, 0, 40, 30});
    IFqFrame *a = o.Make({0, 0, 70, 10});
    p->InsertChild(a, nullptr);
    a->put_rect({0, 0, 70, 10});
    p->put_autoHeight(1);
    // Turning autoHeight on only marks the frame; the new height is worked out later, here by the
    // pre-paint message.
    EXPECT_TRUE(Impl(p)->GetAutoSizePending());
    tagPrePaintArg arg;
    FqInitFrameMsg(&arg, FQMSG_PREPAINT);
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(p, FqBaseArg(&arg), &handled, &result, TRUE);
    EXPECT_FALSE(Impl(p)->GetAutoSizePending());
    // Reads the stored rectangle instead of asking get_rect, so the value shows what the message
    // alone has done: the height went from 30 to the child's 10.
    EXPECT_EQ(10, Impl(p)->GetRectInternal().bottom);
}

TEST(FrameLayout, AnchorsLocationAndAnchoredSize)
{
    Owned o;
    IFqFrame *p = o.Make({0, 0, 200, 100});
    IFqFrame *a = o.Make({0, 0, 50, 20});
    p->InsertChild(a, nullptr);
    a->put_size({50, 20});
    a->put_margin({5, 5, 5, 5});
    BSTR text = SysAllocString(L"RIGHT");
    a->put_anchor(text);
    SysFreeString(text);
    RECT r = {};
    a->get_rect(&r);
    // The right edge is the parent's width less the margin, 200 - 5 = 195, and the left edge
    // follows from the kept width, 195 - 50 = 145.
    EXPECT_EQ(195, r.right);
    EXPECT_EQ(145, r.left);
    a->put_location({1, 1}); // anchored: nothing
    a->get_rect(&r);
    EXPECT_EQ(145, r.left);

    SIZE s = {};
    a->CalcAnchoredSize((int)0x80000000, 100, &s);
    // The margins count as part of the anchored size: 50 + 5 + 5 = 60.
    EXPECT_EQ(60, s.cx);
    DWORD flags = 0;
    tagFqLayoutInfo info = {};
    a->GetLayoutInfo(&info);
    EXPECT_EQ((DWORD)FQANCHOR_RIGHT, info.dwAnchor);
    (void)flags;

    a->put_sizeAsParent(1);
    a->GetLayoutInfo(&info);
    // sizeAsParent replaces the RIGHT anchor by the four low bits together. The frame then fills
    // the parent inside its margins: 5 to 195 across and down to 100 - 5 = 95.
    EXPECT_EQ(15u, info.dwAnchor);
    a->get_rect(&r);
    EXPECT_EQ(5, r.left);
    EXPECT_EQ(195, r.right);
    EXPECT_EQ(95, r.bottom);

    // The counterpart without an anchor: here put_location does move the frame, and the bottom
    // edge becomes 40 + 10 = 50.
    IFqFrame *f = o.Make({0, 0, 10, 10});
    p->InsertChild(f, nullptr);
    f->put_size({10, 10});
    f->put_location({30, 40});
    f->get_rect(&r);
    EXPECT_EQ(30, r.left);
    EXPECT_EQ(50, r.bottom);
}

// Sets attributes that exclude each other in one node and checks which one holds: dragMove
// switches oleDrag off, opaque keeps alpha at 255 despite the 128, and sizeAsParent of 0 leaves no
// anchor although RIGHT was given.
TEST(FrameAttributes, OrderDecidesBetweenRelatedAttributes)
{
    IJvData *node = nullptr;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&node));
    node->PutInt(L"oleDrag", 1);
    node->PutInt(L"dragMove", 1);
    node->PutInt(L"opaque", 1);
    node->PutByte(L"alpha", 128);
    node->PutString(L"anchor", L"RIGHT");
    node->PutInt(L"sizeAsParent", 0);
    node->PutInt(L"location", 7); // not a pair: skipped
    node->PutInt(L"zOrder", 3);
    IFqFrame *f = NewFrame();
    // A null node is answered with S_FALSE and is no error; the same frame then takes the real
    // node.
    EXPECT_EQ(S_FALSE, f->ParseAttributes(nullptr));
    EXPECT_EQ(S_OK, f->ParseAttributes(node));
    BOOL b = FALSE;
    f->get_dragMove(&b);
    EXPECT_TRUE(b);
    f->get_oleDrag(&b);
    EXPECT_FALSE(b);
    BYTE alpha = 0;
    f->get_alpha(&alpha);
    EXPECT_EQ(255, alpha);
    tagFqLayoutInfo info = {};
    f->GetLayoutInfo(&info);
    EXPECT_EQ(0u, info.dwAnchor);
    EXPECT_EQ(0, info.location.x);
    int z = 0;
    f->get_zOrder(&z);
    EXPECT_EQ(3, z);
    node->Release();
    f->Detach();
    f->Release();
}

namespace {
void AddHook(IFqFrame *frame, IFqMsgHook *hook)
{
    atl::CComPtr<IFqMsgHookSupporter> hs;
    hs.QueryFrom(frame);
    hs->AddMsgHook(hook);
}
} // namespace

// A locked frame that the pre-paint pass keeps, destroyed from a notice of another frame during that
// pass, must leave the set the pass builds as well as the live one.
TEST(FrameLayout, FrameDestroyedDuringThePassLeavesEveryPendingSet)
{
    // Settles what earlier tests left pending. Frames that stay pending even so are in the base
    // count, so the checks below compare with it and not with zero.
    CFqFrame::ProcessPendingAutoSizes();
    size_t before = CFqFrame::GetPendingAutoSizeCount();

    IFqFrame *x = NewFrame({0, 0, 40, 30}), *y = NewFrame({0, 0, 40, 30});
    // The set is ordered by identity: the kept frame is the one the pass visits first.
    IFqFrame *kept = Impl(x) < Impl(y) ? x : y;
    IFqFrame *sized = kept == x ? y : x;
    // The lock makes the pass keep this frame pending, which is what puts it into the set being
    // built before the notice of the other frame arrives.
    kept->Lock();
    ASSERT_EQ(S_OK, kept->put_autoWidth(1));

    IFqFrame *content = NewFrame({0, 0, 70, 10});
    sized->InsertChild(content, nullptr);
    content->put_rect({0, 0, 70, 10});
    std::vector<SeenMsg> log;
    RecordingHook *hook = new RecordingHook(sized, &log);
    // Drops the only reference to the kept frame from inside the pass. The variable is cleared
    // before the Release, so a second size notice cannot release it twice, and the null later
    // proves that the notice came.
    hook->during = [&kept](tagBaseArg *record) {
        if (record->dwMsgId == FQMSG_SIZECHANGE && kept) {
            IFqFrame *last = kept;
            kept = nullptr;
            last->Release();
        }
    };
    AddHook(sized, hook);
    ASSERT_EQ(S_OK, sized->put_autoWidth(1));
    ASSERT_EQ(before + 2, CFqFrame::GetPendingAutoSizeCount());

    CFqFrame::ProcessPendingAutoSizes();
    EXPECT_EQ(nullptr, kept) << "the size notice did not arrive during the pass";
    EXPECT_EQ(70, Impl(sized)->GetRectInternal().right);
    // Both frames are gone from the count: one was sized, the other destroyed. A pointer left in
    // either set would make the count too high and the next pass would walk onto a dead frame.
    ASSERT_EQ(before, CFqFrame::GetPendingAutoSizeCount());
    CFqFrame::ProcessPendingAutoSizes(); // walks only live frames

    hook->Release();
    sized->Detach();
    sized->Release();
    content->Detach();
    content->Release();
}
