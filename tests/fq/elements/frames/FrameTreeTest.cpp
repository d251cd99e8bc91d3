// Tree, geometry, notices, visibility, layout and counters of frames.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "elements/painting/CFqWinPainter.h"
#include "fq/FqElementApi.h"

namespace {

struct Tree {
    std::vector<SeenMsg> log;
    IFqFrame *parent = nullptr;
    std::vector<IFqFrame *> owned;
    IFqFrame *Make(RECT r = {0, 0, 100, 100})
    {
        IFqFrame *f = NewFrame(r);
        RecordingHook *hook = new RecordingHook(f, &log);
        atl::CComPtr<IFqMsgHookSupporter> hs;
        hs.QueryFrom(f);
        hs->AddMsgHook(hook);
        hs.Release();
        hook->Release();
        owned.push_back(f);
        return f;
    }
    ~Tree()
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            (*it)->Detach();
            (*it)->Release();
        }
    }
    size_t Count(IFqFrame *at, DWORD id)
    {
        size_t n = 0;
        for (auto &m : log)
            if (m.at == at && m.id == id && !m.preview)
                ++n;
        return n;
    }
};

} // namespace

TEST(FrameTree, ChildrenKeepNonIncreasingZOrderAndInsertionOrderAmongEquals)
{
    Tree t;
    IFqFrame *p = t.Make();
    int zs[] = {10, 20, 10, 5};
    IFqFrame *c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = t.Make();
        c[i]->put_zOrder(zs[i]);
        ASSERT_EQ(S_OK, p->InsertChild(c[i], nullptr));
    }
    IFqFrame *expect[] = {c[1], c[0], c[2], c[3]};
    for (int i = 0; i < 4; ++i) {
        IFqFrame *got = nullptr;
        ASSERT_EQ(S_OK, p->GetChild(i, &got));
        EXPECT_EQ(expect[i], got) << i;
        got->Release();
    }
    // zOrder 10 -> 30 moves the child before the one of 20 when the notice bubbles to the parent.
    c[2]->put_zOrder(30);
    IFqFrame *first = nullptr;
    p->GetChild(0, &first);
    EXPECT_EQ(c[2], first);
    first->Release();
    EXPECT_EQ(1u, t.Count(p, FQMSG_ZORDERCHANGE));
    // Removal and the errors.
    EXPECT_EQ(S_FALSE, p->InsertChild(c[0], nullptr));
    IFqFrame *other = t.Make();
    EXPECT_EQ(E_FAIL, other->InsertChild(c[0], nullptr));
    EXPECT_EQ(E_FAIL, p->InsertChild(nullptr, nullptr));
    EXPECT_EQ(E_FAIL, p->InsertChild(p, nullptr));
    EXPECT_EQ(E_FAIL, c[0]->SetParent(other));
    EXPECT_EQ(S_OK, p->RemoveChild(c[0]));
    EXPECT_EQ(S_FALSE, p->RemoveChild(c[0]));
    int count = 0;
    p->GetChildCount(&count);
    EXPECT_EQ(3, count);
    IFqFrame *none = reinterpret_cast<IFqFrame *>(1);
    c[0]->GetParent(&none);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(S_OK, other->InsertChild(c[0], nullptr));
}

TEST(FrameTree, ParentChangeGoesToTheChildAloneAndGeometryNoticesAreRouted)
{
    Tree t;
    IFqFrame *p = t.Make();
    IFqFrame *c = t.Make({0, 0, 10, 10});
    p->InsertChild(c, nullptr);
    EXPECT_EQ(1u, t.Count(c, FQMSG_PARENTCHANGE));
    EXPECT_EQ(0u, t.Count(p, FQMSG_PARENTCHANGE));

    t.log.clear();
    c->put_rect({5, 5, 15, 15}); // moved only
    EXPECT_EQ(1u, t.Count(p, FQMSG_LOCATIONCHANGE));
    EXPECT_EQ(0u, t.Count(p, FQMSG_SIZECHANGE));
    c->put_rect({5, 5, 25, 15}); // resized only
    EXPECT_EQ(1u, t.Count(p, FQMSG_SIZECHANGE));
    EXPECT_EQ(1u, t.Count(p, FQMSG_LOCATIONCHANGE));
    RECT wr = {};
    c->GetWindowRect(&wr);
    EXPECT_EQ(5, wr.left);

    t.log.clear();
    c->put_hidden(1);
    EXPECT_EQ(1u, t.Count(p, FQMSG_HIDDENCHANGE));
    c->put_enable(0);
    EXPECT_EQ(1u, t.Count(p, FQMSG_ENABLECHANGE));
    c->put_background(nullptr);
    EXPECT_EQ(1u, t.Count(p, FQMSG_BACKGROUNDCHANGE));
    c->put_alpha(100);
    EXPECT_EQ(1u, t.Count(p, FQMSG_ALPHACHANGE));

    IFqFrame *g = t.Make();
    c->InsertChild(g, nullptr);
    t.log.clear();
    c->put_hidden(0); // visible again: the grandchild's inherited show notice stays with it
    EXPECT_EQ(1u, t.Count(g, FQMSG_INHERITEDSHOWCHANGE));
    EXPECT_EQ(0u, t.Count(c, FQMSG_INHERITEDSHOWCHANGE));
    c->put_enable(1);
    EXPECT_EQ(1u, t.Count(g, FQMSG_INHERITEDENABLECHANGE));
    EXPECT_EQ(0u, t.Count(p, FQMSG_INHERITEDENABLECHANGE));

    t.log.clear();
    p->RemoveChild(c);
    EXPECT_EQ(1u, t.Count(c, FQMSG_PARENTCHANGE));
    EXPECT_EQ(0u, t.Count(p, FQMSG_PARENTCHANGE));
}

TEST(FrameVisibility, HiddenAlphaAndEnableWalks)
{
    Tree t;
    IFqFrame *p = t.Make(), *c = t.Make(), *g = t.Make();
    p->InsertChild(c, nullptr);
    c->InsertChild(g, nullptr);
    p->put_hidden(1);
    int shown = 1;
    g->get_shown(&shown);
    EXPECT_EQ(0, shown);
    BOOL v = TRUE;
    g->IsVisible(&v);
    EXPECT_FALSE(v);
    p->put_hidden(-1); // only 1 means TRUE
    g->IsVisible(&v);
    EXPECT_TRUE(v);

    t.log.clear();
    p->put_alpha(100);
    EXPECT_EQ(0u, t.Count(c, FQMSG_INHERITEDSHOWCHANGE));
    p->put_alpha(0);
    g->IsVisible(&v);
    EXPECT_FALSE(v);
    p->put_alpha(255);
    p->put_opaque(1);
    p->put_alpha(0);
    p->IsVisible(&v);
    EXPECT_TRUE(v);

    p->put_enable(0);
    BOOL e = TRUE;
    g->IsEnabled(&e);
    EXPECT_FALSE(e);
    p->put_enable(1);
    g->IsEnabled(&e);
    EXPECT_TRUE(e);

    // Under a disabled frame only the inserted child takes the state; under an invisible one the
    // whole inserted subtree hides.
    IFqFrame *q = t.Make(), *qc = t.Make();
    q->InsertChild(qc, nullptr);
    p->put_enable(0);
    p->InsertChild(q, nullptr);
    BOOL pe = TRUE;
    q->get_parentEnable(&pe);
    EXPECT_FALSE(pe);
    qc->get_parentEnable(&pe);
    EXPECT_TRUE(pe);
    IFqFrame *r = t.Make(), *rc = t.Make();
    r->InsertChild(rc, nullptr);
    p->put_hidden(1);
    p->InsertChild(r, nullptr);
    rc->IsVisible(&v);
    EXPECT_FALSE(v);
}

TEST(FrameCounters, LiveAndTotal)
{
    float live = GetFqFrameCount(), total = GetTotalFqFrameCount();
    IFqFrame *f = NewFrame();
    EXPECT_EQ(live + 1.0f, GetFqFrameCount());
    EXPECT_EQ(total + 1.0f, GetTotalFqFrameCount());
    f->Detach();
    f->Release();
    EXPECT_EQ(live, GetFqFrameCount());
    EXPECT_EQ(total + 1.0f, GetTotalFqFrameCount());
}

TEST(FrameGeometry, SetShowStateAndFlagSetters)
{
    Tree t;
    IFqFrame *f = t.Make();
    EXPECT_EQ(E_FAIL, f->SetShowState(12));
    f->put_hidden(1);
    EXPECT_EQ(S_OK, f->SetShowState(SW_SHOWNA));
    BOOL b = TRUE;
    f->get_hidden(&b);
    EXPECT_FALSE(b);
    f->put_oleDrag(1);
    f->put_dragMove(1);
    f->get_oleDrag(&b);
    EXPECT_FALSE(b);
    f->put_oleDrop(-1);
    f->get_oleDrop(&b);
    EXPECT_FALSE(b);
    f->put_transparent(-1);
    f->get_transparent(&b);
    EXPECT_TRUE(b);
}

// An ancestor inserted as a child would close a cycle: refused, and nothing changes.
TEST(FrameTree, AnAncestorIsRefusedAsAChild)
{
    struct Case {
        const char *name;
        int depth; // generations between the root and the frame it is inserted into
    } cases[] = {{"parent", 1}, {"grandparent", 2}, {"great-grandparent", 3}};
    for (const Case &c : cases) {
        Tree t;
        std::vector<IFqFrame *> chain{t.Make()};
        for (int i = 0; i < c.depth; ++i) {
            IFqFrame *f = t.Make();
            ASSERT_EQ(S_OK, chain.back()->InsertChild(f, nullptr));
            chain.push_back(f);
        }
        IFqFrame *root = chain.front(), *leaf = chain.back();
        t.log.clear();
        HRESULT hr = leaf->InsertChild(root, nullptr);
        if (hr == S_OK) { // break the cycle again so that the teardown ends
            root->SetParent(nullptr);
            leaf->RemoveChild(root);
        }
        EXPECT_EQ(E_INVALIDARG, hr) << c.name;
        int count = -1;
        leaf->GetChildCount(&count);
        EXPECT_EQ(0, count) << c.name;
        IFqFrame *parent = reinterpret_cast<IFqFrame *>(1);
        root->GetParent(&parent);
        EXPECT_EQ(nullptr, parent) << c.name;
        EXPECT_EQ(0u, t.log.size()) << c.name << ": no notice for a refused insert";
        IFqFrame *top = nullptr;
        ASSERT_EQ(S_OK, Impl(leaf)->GetRootFrame(&top));
        EXPECT_EQ(root, top) << c.name;
        top->Release();
    }
}

// A cycle made through SetParent alone: the upward walks give up instead of running forever.
TEST(FrameTree, UpwardWalksEndOnAParentCycle)
{
    Tree t;
    IFqFrame *root = t.Make(), *child = t.Make();
    ASSERT_EQ(S_OK, root->InsertChild(child, nullptr));
    ASSERT_EQ(S_OK, root->SetParent(child));

    IFqFrame *top = reinterpret_cast<IFqFrame *>(1);
    EXPECT_EQ(E_FAIL, Impl(child)->GetRootFrame(&top));
    EXPECT_EQ(nullptr, top);
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(E_FAIL, child->GetHwnd(&hwnd));
    EXPECT_EQ(nullptr, hwnd);
    t.log.clear();
    tagStateChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_HIDDENCHANGE);
    BOOL handled = FALSE;
    LRESULT result = 0;
    EXPECT_EQ(E_FAIL, Util::Fq::DispatchFrameMsg(child, FqBaseArg(&arg), &handled, &result, FALSE));
    EXPECT_EQ(0u, t.log.size());

    root->SetParent(nullptr);
}

// Removals before a paint invalidate the bounds of what they uncovered; after a paint a removal inside
// those bounds invalidates again.
TEST(FrameTree, RemovalsInvalidateWhatTheyUncoveredUntilThePaint)
{
    HWND hwnd = CreateTestWindow(200, 200);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 200, 200});
    Tree t;
    IFqFrame *panel = t.Make({0, 0, 200, 200});
    root->InsertChild(panel, nullptr);
    RECT places[] = {{10, 10, 30, 30}, {100, 100, 120, 120}, {50, 50, 60, 60}};
    IFqFrame *c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = t.Make(places[i]);
        panel->InsertChild(c[i], nullptr);
        c[i]->put_rect(places[i]);
    }
    auto updateRect = [hwnd]() {
        RECT r = {0, 0, 0, 0};
        GetUpdateRect(hwnd, &r, FALSE);
        return r;
    };
    ValidateRect(hwnd, nullptr);
    ASSERT_EQ(S_OK, panel->RemoveChild(c[0]));
    RECT r = updateRect();
    EXPECT_TRUE(EqualRect(&r, &places[0]));
    ASSERT_EQ(S_OK, panel->RemoveChild(c[1]));
    r = updateRect();
    RECT both = {10, 10, 120, 120};
    EXPECT_TRUE(EqualRect(&r, &both));

    BOOL handled = FALSE;
    // A paint pass of a window that is not owner-drawn: counted, then the default paint validates.
    CFqWinPainter::OnPaint(t.Make(), &handled);
    ValidateRect(hwnd, nullptr);
    ASSERT_EQ(S_OK, panel->RemoveChild(c[2]));
    r = updateRect();
    EXPECT_TRUE(EqualRect(&r, &places[2])) << "a removal after the paint is repainted";

    root->RemoveChild(panel);
    root->Detach();
    root->Release();
    DestroyWindow(hwnd);
}

namespace {

RECT ScreenOf(IFqFrame *frame)
{
    RECT r = {};
    frame->GetScreenRect(&r);
    return r;
}

HWND HwndOf(IFqFrame *frame, bool win = false)
{
    HWND hwnd = reinterpret_cast<HWND>(1);
    win ? frame->GetWinHwnd(&hwnd) : frame->GetHwnd(&hwnd);
    return hwnd;
}

} // namespace

// The window handle and the screen rectangle are kept on the frame between questions: the kept answers
// follow every move of the frame, of an ancestor and of the native window, every change of parent
// anywhere above, and a window frame that gets another native window.
TEST(FrameGeometry, KeptHandleAndScreenRectFollowMovesAndNewParents)
{
    HWND first = CreateTestWindow(300, 200), second = CreateTestWindow(300, 200);
    SetWindowPos(first, nullptr, 50, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(second, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    IFqFrame *winA = NewWindowFrame(first, {0, 0, 300, 200});
    IFqFrame *winB = NewWindowFrame(second, {0, 0, 300, 200});
    Tree t;
    IFqFrame *a = t.Make({10, 10, 200, 150}), *b = t.Make({5, 5, 100, 100}), *c = t.Make({1, 2, 21, 12});
    ASSERT_EQ(S_OK, winA->InsertChild(a, nullptr));
    ASSERT_EQ(S_OK, a->InsertChild(b, nullptr));
    ASSERT_EQ(S_OK, b->InsertChild(c, nullptr));

    struct Expect {
        const char *after;
        HWND hwnd;
        RECT screen; // of c
    };
    auto check = [&](const Expect &e) {
        // Asked twice: the second answer comes from what the first one kept.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(e.hwnd, HwndOf(c)) << e.after << ", question " << i;
            EXPECT_EQ(e.hwnd, HwndOf(c, true)) << e.after << ", question " << i;
            RECT screen = ScreenOf(c);
            if (e.hwnd) {
                EXPECT_TRUE(EqualRect(&e.screen, &screen))
                    << e.after << ", question " << i << ": (" << screen.left << ", " << screen.top << ", "
                    << screen.right << ", " << screen.bottom << ")";
            }
        }
    };
    check({"the first question", first, {66, 57, 86, 67}});

    a->put_rect({30, 20, 220, 160});
    check({"the grandparent moved", first, {86, 67, 106, 77}});
    SetWindowPos(first, nullptr, 60, 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    check({"the native window moved", first, {96, 72, 116, 82}});

    // b leaves the tree: without a parent it still names the window it last answered, and answers
    // for c.
    EXPECT_EQ(first, HwndOf(b));
    ASSERT_EQ(S_OK, a->RemoveChild(b));
    EXPECT_EQ(first, HwndOf(b)) << "out of the tree";
    EXPECT_EQ(first, HwndOf(c)) << "out of the tree";
    ASSERT_EQ(S_OK, winB->InsertChild(b, nullptr));
    check({"moved to the other window", second, {406, 307, 426, 317}});

    // The window frame gets another native window: the frames below answer it at once.
    SetWindowFrameHwnd(winB, first);
    check({"the window frame took the other native window", first, {66, 52, 86, 62}});
    SetWindowFrameHwnd(winB, second);
    winB->RemoveChild(b);
    ASSERT_EQ(S_OK, a->InsertChild(b, nullptr));
    check({"back under the first window", first, {96, 72, 116, 82}});

    // A window frame in between answers for the frames below it, wherever it goes.
    HWND nested = CreateTestWindow(100, 100);
    SetWindowPos(nested, nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    IFqFrame *winC = NewWindowFrame(nested, {0, 0, 100, 100});
    b->RemoveChild(c);
    ASSERT_EQ(S_OK, winC->InsertChild(c, nullptr));
    ASSERT_EQ(S_OK, b->InsertChild(winC, nullptr));
    // Its native window became a child of the first window: (200, 100) in its client area.
    check({"below a window frame in the tree", nested, {261, 147, 281, 157}});
    b->RemoveChild(winC);
    ASSERT_EQ(S_OK, winB->InsertChild(winC, nullptr));
    check({"its window frame moved to the other window", nested, {601, 402, 621, 412}});
    EXPECT_EQ(first, HwndOf(b)) << "the window frame's old parent";

    winB->RemoveChild(winC);
    winC->RemoveChild(c);
    winC->Detach();
    winC->Release();
    winA->Detach();
    winB->Detach();
    winA->Release();
    winB->Release();
    DestroyWindow(nested);
    DestroyWindow(first);
    DestroyWindow(second);
}

// A tree whose children have children of their own: each grandchild holds its parent by the parent
// link, so uninitialising the root alone must uninitialise the children too, or every load of such a
// tree stays alive. The counters over repeated loads show it.
TEST(FrameCounters, UninitOfTheRootAloneFreesEveryLoadOfADeepTree)
{
    const float frames = GetFqFrameCount();
    const unsigned int elements = GetFqElementCount();
    for (int load = 0; load < 25; ++load) {
        IFqFrame *root = NewFrame();
        for (int i = 0; i < 2; ++i) {
            IFqFrame *child = NewFrame(), *grandchild = NewFrame(), *leaf = NewFrame();
            child->InsertChild(grandchild, nullptr);
            grandchild->InsertChild(leaf, nullptr);
            root->InsertChild(child, nullptr);
            leaf->Release();
            grandchild->Release();
            child->Release();
        }
        EXPECT_EQ(frames + 7.0f, GetFqFrameCount());
        root->Uninit();
        root->Release();
    }
    EXPECT_EQ(frames, GetFqFrameCount());
    EXPECT_EQ(elements, GetFqElementCount());
}
