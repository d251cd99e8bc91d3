// Route order, stop flags, hit testing, hit-test codes, sizing zones, modes and tool tips.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <commctrl.h>

#include "FrameTestSupport.h"
#include "elements/modes/CFqCoModeEdit.h"
#include "fq/FqObjectApi.h"

int FqFrameSizingZone(const RECT &padding, int w, int h, POINT pt, const wchar_t **cursorName);
std::wstring FqWrapToolTipText(HDC dc, const std::wstring &source);
HWND FqToolTipWindow();
CFqFrame *FqToolTipOwner();

namespace {

struct Chain {
    std::vector<SeenMsg> log;
    IFqFrame *f[3] = {};
    RecordingHook *hook[3] = {};
    Chain()
    {
        for (int i = 0; i < 3; ++i) {
            f[i] = NewFrame({0, 0, 100, 100});
            hook[i] = new RecordingHook(f[i], &log);
            atl::CComPtr<IFqMsgHookSupporter> hs;
            hs.QueryFrom(f[i]);
            hs->AddMsgHook(hook[i]);
            hs.Release();
            if (i)
                f[i - 1]->InsertChild(f[i], nullptr);
        }
        log.clear();
    }
    ~Chain()
    {
        for (int i = 2; i >= 0; --i) {
            hook[i]->Release();
            f[i]->Detach();
            f[i]->Release();
        }
    }
    HRESULT Send(DWORD id, BOOL noRoute = FALSE, BOOL *handledOut = nullptr, LRESULT *resultOut = nullptr)
    {
        tagBaseArg arg;
        InitBaseArg(&arg);
        arg.dwMsgId = id;
        BOOL handled = FALSE;
        LRESULT result = 0;
        HRESULT hr = Util::Fq::DispatchFrameMsg(f[2], &arg, &handled, &result, noRoute);
        if (handledOut)
            *handledOut = handled;
        if (resultOut)
            *resultOut = result;
        return hr;
    }
    std::string Route()
    {
        std::string s;
        for (auto &m : log)
            s += (m.preview ? "p" : "h") + std::to_string(m.at == f[0] ? 0 : m.at == f[1] ? 1 : 2) + " ";
        return s;
    }
};

} // namespace

TEST(FrameDispatch, PreviewTargetBubbleOrderAndStopFlags)
{
    Chain c;
    EXPECT_EQ(S_OK, c.Send(FQMSG_MOUSEMOVE));
    EXPECT_EQ("p0 p1 h2 h1 h0 ", c.Route());

    c.log.clear();
    c.Send(FQMSG_MOUSEMOVE, TRUE);
    EXPECT_EQ("h2 ", c.Route());

    c.log.clear();
    c.hook[0]->stopPreviewId = FQMSG_MOUSEMOVE;
    c.Send(FQMSG_MOUSEMOVE);
    EXPECT_EQ("p0 ", c.Route());
    c.hook[0]->stopPreviewId = 0;

    // The target's handler answers the hit test and stops the route; its hook spoke first.
    c.log.clear();
    BOOL handled = FALSE;
    LRESULT result = 0;
    c.Send(FQMSG_NCHITTEST, FALSE, &handled, &result);
    EXPECT_EQ("p0 p1 h2 ", c.Route());
    EXPECT_TRUE(handled);
    EXPECT_EQ(HTCAPTION, result);

    // A hook that clears pass on keeps the handler out but lets the bubble run.
    c.log.clear();
    c.hook[2]->passOffId = FQMSG_NCHITTEST;
    c.Send(FQMSG_NCHITTEST, FALSE, &handled, &result);
    EXPECT_EQ("p0 p1 h2 h1 h0 ", c.Route());
    EXPECT_FALSE(handled);
    c.hook[2]->passOffId = 0;

    EXPECT_EQ(E_FAIL, Util::Fq::DispatchFrameMsg(nullptr, nullptr, nullptr, nullptr, FALSE));
}

// The route walks the parent a frame has at the time of the message, also after a route already went
// through the old one; the old parent and its hook hear nothing more.
TEST(FrameDispatch, RouteFollowsAMoveToAnotherParent)
{
    Chain c;
    c.Send(FQMSG_MOUSEMOVE);
    IFqFrame *other = NewFrame({0, 0, 100, 100});
    RecordingHook *otherHook = new RecordingHook(other, &c.log);
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    ASSERT_EQ(S_OK, hooks.QueryFrom(other));
    hooks->AddMsgHook(otherHook);
    hooks.Release();
    c.f[0]->InsertChild(other, nullptr);
    ASSERT_EQ(S_OK, c.f[1]->RemoveChild(c.f[2]));
    ASSERT_EQ(S_OK, other->InsertChild(c.f[2], nullptr));

    c.log.clear();
    c.Send(FQMSG_MOUSEMOVE);
    std::string route;
    for (const SeenMsg &m : c.log)
        route += std::string(m.preview ? "p" : "h") +
                 (m.at == c.f[0] ? "0" : m.at == c.f[1] ? "1" : m.at == other ? "new" : "2") + " ";
    EXPECT_EQ("p0 pnew h2 hnew h0 ", route);

    // Back under its first parent, which the route takes again.
    ASSERT_EQ(S_OK, other->RemoveChild(c.f[2]));
    ASSERT_EQ(S_OK, c.f[1]->InsertChild(c.f[2], nullptr));
    c.log.clear();
    c.Send(FQMSG_MOUSEMOVE);
    EXPECT_EQ("p0 p1 h2 h1 h0 ", c.Route());

    otherHook->Release();
    other->Detach();
    other->Release();
}

namespace {

// Root f[0] > f[1] > target f[2]; f[1] and the target can be frames of another implementation (the
// test window frame, which does not answer our implementation query). Each frame has a recording hook
// unless the case leaves it out; the test holds one reference to each frame until it drops one.
struct ChangingTree {
    std::vector<SeenMsg> log;
    IFqFrame *f[3] = {};
    RecordingHook *hook[3] = {};
    bool held[3] = {true, true, true};
    ChangingTree(bool foreignMiddle, bool foreignTarget, bool middleHook)
    {
        f[0] = NewFrame({0, 0, 100, 100});
        f[1] = foreignMiddle ? NewWindowFrame(nullptr, {0, 0, 100, 100}) : NewFrame({0, 0, 100, 100});
        f[2] = foreignTarget ? NewWindowFrame(nullptr, {0, 0, 100, 100}) : NewFrame({0, 0, 100, 100});
        for (int i = 0; i < 3; ++i)
            if (i != 1 || middleHook)
                AddHook(i);
        f[0]->InsertChild(f[1], nullptr);
        f[1]->InsertChild(f[2], nullptr);
        log.clear();
    }
    ~ChangingTree()
    {
        for (int i = 2; i >= 0; --i) {
            if (held[i]) {
                f[i]->Detach();
                f[i]->Release();
            }
            if (hook[i])
                hook[i]->Release();
        }
    }
    void AddHook(int i)
    {
        hook[i] = new RecordingHook(f[i], &log);
        atl::CComPtr<IFqMsgHookSupporter> hooks;
        ASSERT_EQ(S_OK, hooks.QueryFrom(f[i]));
        hooks->AddMsgHook(hook[i]);
    }
    void Drop(int i)
    {
        f[i]->Release();
        held[i] = false;
    }
    HRESULT Send(DWORD id)
    {
        tagBaseArg arg;
        InitBaseArg(&arg);
        arg.dwMsgId = id;
        BOOL handled = FALSE;
        LRESULT result = 0;
        return Util::Fq::DispatchFrameMsg(f[2], &arg, &handled, &result, FALSE);
    }
    // The steps of message id as "p0 h2 ...", with those of the nested message marked "*" (the notices
    // that removals send are left out).
    std::string Route(DWORD id, DWORD nestedId = 0)
    {
        std::string s;
        for (const SeenMsg &m : log)
            if (m.id == id || (nestedId && m.id == nestedId))
                s += std::string(m.preview ? "p" : "h") +
                     std::to_string(m.at == f[0] ? 0 : m.at == f[1] ? 1 : 2) + (m.id == nestedId ? "*" : "") + " ";
        return s;
    }
};

} // namespace

// What a hook does to the tree while the message travels: frames that leave the tree, even when the
// route holds the last reference, are still asked on the way up and freed once the dispatch is over; a
// hook added on the way is heard; a nested dispatch that changes the tree leaves both routes whole.
TEST(FrameDispatch, RouteKeepsWhatItCollectedWhileTheTreeChanges)
{
    const DWORD kMsg = FQMSG_MOUSEMOVE, kNested = FQMSG_KEYUP;
    enum Action { kRemoveTarget, kRemoveMiddleAndItsLastReference, kAddHookOnMiddle, kNestedRemoval };
    struct Case {
        const char *name;
        bool foreignMiddle, foreignTarget, middleHook;
        Action action;
        const char *route;
        bool middleFreedAfter;
    } cases[] = {
        {"target leaves its parent", false, false, true, kRemoveTarget, "p0 p1 h2 h1 h0 ", false},
        {"middle leaves with its last reference", false, false, true, kRemoveMiddleAndItsLastReference,
         "p0 p1 h2 h1 h0 ", true},
        {"same through a middle of another kind", true, false, true, kRemoveMiddleAndItsLastReference,
         "p0 p1 h2 h1 h0 ", true},
        {"same for a target of another kind", false, true, true, kRemoveMiddleAndItsLastReference,
         "p0 p1 h2 h1 h0 ", true},
        {"hook added on the middle on the way", false, false, false, kAddHookOnMiddle, "p0 h2 h1 h0 ", false},
        {"hook added on a middle of another kind", true, false, false, kAddHookOnMiddle, "p0 h2 h1 h0 ", false},
        {"nested dispatch removes the middle", false, false, true, kNestedRemoval,
         "p0 p1 h2 p0* p1* h2* h1* h0* h1 h0 ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChangingTree t(c.foreignMiddle, c.foreignTarget, c.middleHook);
        float liveBefore = FqFrameLiveCount();
        float liveInside = -1;
        if (c.action == kRemoveMiddleAndItsLastReference || c.action == kNestedRemoval)
            t.Drop(1); // from here the tree and the parent link of the target hold it
        auto removeMiddle = [&t, &liveInside]() {
            t.f[1]->RemoveChild(t.f[2]);
            t.f[0]->RemoveChild(t.f[1]);
            liveInside = FqFrameLiveCount();
        };
        bool done = false;
        t.hook[2]->during = [&](tagBaseArg *record) {
            if (done)
                return;
            if (c.action == kNestedRemoval) {
                if (record->dwMsgId == kMsg) {
                    t.Send(kNested);
                } else {
                    done = true;
                    removeMiddle();
                }
                return;
            }
            done = true;
            if (c.action == kRemoveTarget)
                t.f[1]->RemoveChild(t.f[2]);
            else if (c.action == kAddHookOnMiddle)
                t.AddHook(1);
            else
                removeMiddle();
        };
        t.Send(kMsg);
        EXPECT_EQ(c.route, t.Route(kMsg, kNested));
        if (c.middleFreedAfter) {
            EXPECT_EQ(liveBefore, liveInside); // the route still held it
            EXPECT_EQ(liveBefore - 1, FqFrameLiveCount());
        } else {
            EXPECT_EQ(liveBefore, FqFrameLiveCount());
        }
        // The next message goes where the tree is now.
        t.log.clear();
        t.hook[2]->during = nullptr;
        t.Send(kMsg);
        EXPECT_EQ(c.action == kAddHookOnMiddle ? "p0 p1 h2 h1 h0 " : "h2 ", t.Route(kMsg, kNested));
    }
}

// A hook added through the COM interface after messages already passed an empty chain is heard from
// the next message on, on every frame of the route and on both passes; removing it silences it again.
TEST(FrameDispatch, HooksAddedAfterEmptyPassesAreHeard)
{
    ChangingTree t(false, false, false);
    t.Send(FQMSG_MOUSEMOVE);
    EXPECT_EQ("p0 h2 h0 ", t.Route(FQMSG_MOUSEMOVE));
    t.AddHook(1);
    t.log.clear();
    t.Send(FQMSG_MOUSEMOVE);
    EXPECT_EQ("p0 p1 h2 h1 h0 ", t.Route(FQMSG_MOUSEMOVE));
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    ASSERT_EQ(S_OK, hooks.QueryFrom(t.f[1]));
    EXPECT_EQ(S_OK, hooks->DelMsgHook(t.hook[1]));
    t.log.clear();
    t.Send(FQMSG_MOUSEMOVE);
    EXPECT_EQ("p0 h2 h0 ", t.Route(FQMSG_MOUSEMOVE));
}

namespace {

// An implementation of ours (it answers the implementation query) whose preview step is its own: it
// notes every message it previews, then previews as the frame does.
class CNotingPreviewFrame : public CFqFrame {
public:
    std::vector<DWORD> previewed;
    HRESULT PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                            BOOL *continueRoute)
    {
        previewed.push_back(record->dwMsgId);
        return CFqFrame::PreviewFrameMsg(target, record, handled, result, continueRoute);
    }
};

class CTestCoNotingFrame : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CTestCoNotingFrame>,
                           public IFqFrameImpl<CTestCoNotingFrame, IFqFrame, &IID_IFqFrame>,
                           public IFqMsgHookSupporterImpl<CTestCoNotingFrame>,
                           public IFqFrameMsgHandlerImpl<CTestCoNotingFrame>,
                           public IFqCalcSizeSupporterImpl<CTestCoNotingFrame> {
public:
    BEGIN_COM_MAP(CTestCoNotingFrame)
        FQ_FRAME_COM_CHAIN(IFqFrame)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CTestCoNotingFrame::QueryImplementation)
    END_COM_MAP()
    FQ_FRAME_COCLASS_BODY(CTestCoNotingFrame, CNotingPreviewFrame, IFqFrame)
};

} // namespace

// Every frame previews every routed message: a class with a preview step of its own hears them all,
// and the frame's own preview still closes the shared tool tip on a button press, from a tree that
// has nothing to do with the tip's owner.
TEST(FrameDispatch, PreviewStepsOfEveryKindRun)
{
    IFqFrame *noting = nullptr;
    ASSERT_EQ(S_OK, CTestCoNotingFrame::_CreatorClass::CreateInstance(nullptr, IID_IFqFrame,
                                                                      reinterpret_cast<void **>(&noting)));
    ASSERT_EQ(Impl(noting), &static_cast<CTestCoNotingFrame *>(noting)->GetImpl());
    IFqFrame *root = NewFrame(), *leaf = NewFrame();
    root->InsertChild(noting, nullptr);
    noting->InsertChild(leaf, nullptr);
    IFqFrame *plainRoot = NewFrame(), *plainLeaf = NewFrame();
    plainRoot->InsertChild(plainLeaf, nullptr);

    HWND hwnd = CreateTestWindow(200, 200);
    IFqFrame *window = NewWindowFrame(hwnd, {0, 0, 200, 200});
    IFqFrame *tipped = NewFrame({0, 0, 50, 50});
    window->InsertChild(tipped, nullptr);
    BSTR tip = SysAllocString(L"tip");
    tipped->put_toolTip(tip);
    tipped->put_toolTipInitialTime(70000);

    const struct {
        DWORD id;
        bool tipStays;
    } cases[] = {{FQMSG_MOUSEMOVE, true}, {FQMSG_SIZECHANGE, true}, {FQMSG_LBUTTONDOWN, false}};
    std::vector<DWORD> sent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        tagBaseArg arg;
        InitBaseArg(&arg);
        arg.dwMsgId = FQMSG_MOUSEENTER;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(tipped, &arg, &handled, &result, FALSE);
        HWND shown = FqToolTipWindow();
        ASSERT_TRUE(shown);

        arg.dwMsgId = c.id;
        Util::Fq::DispatchFrameMsg(plainLeaf, &arg, &handled, &result, FALSE);
        EXPECT_EQ(c.tipStays, IsWindow(shown) != FALSE);
        Util::Fq::DispatchFrameMsg(leaf, &arg, &handled, &result, FALSE);
        sent.push_back(c.id);
        EXPECT_EQ(sent, static_cast<CTestCoNotingFrame *>(noting)->GetImpl().previewed);
    }

    SysFreeString(tip);
    window->Detach();
    tipped->Release();
    window->Release();
    DestroyWindow(hwnd);
    plainRoot->Detach();
    plainLeaf->Release();
    plainRoot->Release();
    root->Detach();
    leaf->Release();
    noting->Release();
    root->Release();
}

TEST(FrameDispatch, NcHitTestCodes)
{
    IFqFrame *f = NewFrame();
    struct Case {
        int code;
        BOOL client;
        LRESULT expect;
    } cases[] = {{2, FALSE, HTCAPTION}, {0, FALSE, 0}, {0, TRUE, HTCLIENT}};
    for (const Case &c : cases) {
        f->put_ncHitTest(c.code);
        f->put_client(c.client);
        tagNcHitTestArg arg;
        FqInitFrameMsg(&arg, FQMSG_NCHITTEST);
        BOOL handled = FALSE;
        LRESULT result = 99;
        Util::Fq::DispatchFrameMsg(f, FqBaseArg(&arg), &handled, &result, TRUE);
        EXPECT_TRUE(handled);
        EXPECT_EQ(c.expect, result);
    }
    f->Detach();
    f->Release();
}

TEST(FrameDispatch, SizingZonesAndDragging)
{
    RECT pad = {4, 4, 4, 4};
    struct Case {
        POINT pt;
        int zone;
        const wchar_t *cursor;
    } cases[] = {{{2, 2}, 3, L"sizeNWSE"}, {{50, 2}, 2, L"sizeNS"}, {{98, 25}, 4, L"sizeWE"},
                 {{50, 25}, 0, nullptr},   {{98, 48}, 12, L"sizeNWSE"}, {{2, 48}, 9, L"sizeNESW"}};
    for (const Case &c : cases) {
        const wchar_t *name = nullptr;
        EXPECT_EQ(c.zone, FqFrameSizingZone(pad, 100, 50, c.pt, &name));
        if (c.cursor) {
            EXPECT_STREQ(c.cursor, name);
        }
    }
    RECT none = {0, 0, 0, 0};
    EXPECT_EQ(0, FqFrameSizingZone(none, 100, 50, {0, 0}, nullptr));

    IFqFrame *parent = NewFrame({0, 0, 300, 300});
    IFqFrame *f = NewFrame({0, 0, 100, 50});
    parent->InsertChild(f, nullptr);
    f->put_size({100, 50});
    f->put_padding(pad);
    f->put_dragSizing(1);
    tagDragBeginArg begin;
    FqInitFrameMsg(&begin, FQMSG_DRAGBEGIN);
    begin.x = 98;
    begin.y = 25;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(f, FqBaseArg(&begin), &handled, &result, TRUE);
    tagDragMoveArg move;
    FqInitFrameMsg(&move, FQMSG_DRAGMOVE);
    move.x = -102;
    move.y = 25;
    move.dwActive = 1;
    Util::Fq::DispatchFrameMsg(f, FqBaseArg(&move), &handled, &result, TRUE);
    RECT r = {};
    f->get_rect(&r);
    EXPECT_EQ(20, r.right - r.left);
    move.x = 500; // past the parent's client area: clipped there
    Util::Fq::DispatchFrameMsg(f, FqBaseArg(&move), &handled, &result, TRUE);
    f->get_rect(&r);
    EXPECT_EQ(300, r.right);

    // Moving past the bottom stops on the edge.
    IFqFrame *m = NewFrame({10, 10, 60, 60});
    parent->InsertChild(m, nullptr);
    m->put_size({50, 50});
    m->put_location({10, 10});
    m->put_dragMove(1);
    tagTrackBeginArg tb;
    FqInitFrameMsg(&tb, FQMSG_TRACKBEGIN);
    tb.x = 20;
    tb.y = 20;
    Util::Fq::DispatchFrameMsg(m, FqBaseArg(&tb), &handled, &result, TRUE);
    tagTrackMoveArg tm;
    FqInitFrameMsg(&tm, FQMSG_TRACKMOVE);
    tm.x = 20;
    tm.y = 900;
    tm.dwActive = 1;
    Util::Fq::DispatchFrameMsg(m, FqBaseArg(&tm), &handled, &result, TRUE);
    m->get_rect(&r);
    EXPECT_EQ(300, r.bottom);
    EXPECT_EQ(10, r.left);
    parent->Detach();
    f->Release();
    m->Release();
    parent->Release();
}

TEST(FrameHitTest, DescentSkipsHiddenDisabledAndTransparentFrames)
{
    HWND hwnd = CreateTestWindow(300, 300);
    ASSERT_TRUE(hwnd);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 300, 300});
    root->put_ncHitTest(HTCLIENT);
    IFqFrame *a = NewFrame({0, 0, 100, 100}), *b = NewFrame({50, 50, 150, 150});
    root->InsertChild(a, nullptr);
    root->InsertChild(b, nullptr);
    a->put_rect({0, 0, 100, 100});
    b->put_rect({50, 50, 150, 150});
    auto hit = [&](int x, int y) {
        POINT pt = {x, y};
        ClientToScreen(hwnd, &pt);
        IFqElement *e = nullptr;
        FrameFromPoint(root, &pt, &e);
        if (e)
            e->Release();
        return e;
    };
    EXPECT_EQ(static_cast<IFqElement *>(b), hit(75, 75)); // the later child is on top
    b->put_hidden(1);
    EXPECT_EQ(static_cast<IFqElement *>(a), hit(75, 75));
    b->put_hidden(0);
    b->put_enable(0);
    EXPECT_EQ(static_cast<IFqElement *>(a), hit(75, 75));
    b->put_enable(1);
    b->put_transparent(1);
    EXPECT_EQ(static_cast<IFqElement *>(a), hit(75, 75));
    b->put_transparent(0);
    // Neither client nor caption: the nearest client ancestor answers.
    b->put_ncHitTest(HTBORDER);
    EXPECT_EQ(static_cast<IFqElement *>(root), hit(120, 120));
    EXPECT_EQ(nullptr, hit(400, 400));

    // In the edit mode a child outside its parent is found.
    IFqFrame *out = NewFrame({200, 200, 290, 290});
    a->InsertChild(out, nullptr);
    out->put_rect({200, 200, 290, 290});
    EXPECT_EQ(static_cast<IFqElement *>(root), hit(250, 250));
    ASSERT_EQ(S_OK, Util::Fq::SetCurrentMode(2));
    EXPECT_EQ(static_cast<IFqElement *>(out), hit(250, 250));
    Util::Fq::SetCurrentMode(1);

    root->Detach();
    out->Release();
    a->Release();
    b->Release();
    root->Release();
    DestroyWindow(hwnd);
}

TEST(FrameModes, ManagerRulesAndEditOverlay)
{
    IFqModeMgr *mgr = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqModeMgr, nullptr, reinterpret_cast<void **>(&mgr)));
    EXPECT_EQ(1, Util::Fq::GetCurrentModeId());
    EXPECT_EQ(E_FAIL, mgr->SetCurrentMode(3));
    IFqMode *edit = nullptr;
    mgr->GetMode(2, &edit);
    EXPECT_EQ(E_FAIL, mgr->RegisterMode(1, edit));
    EXPECT_EQ(E_FAIL, mgr->UnregisterMode(2));
    EXPECT_EQ(S_OK, mgr->RegisterMode(3, edit));
    EXPECT_EQ(S_OK, mgr->SetCurrentMode(3));
    EXPECT_EQ(S_OK, mgr->UnregisterMode(3));
    EXPECT_EQ(1, Util::Fq::GetCurrentModeId());
    EXPECT_EQ(S_FALSE, mgr->SetModeAttr(7, nullptr));

    // Edit mode takes input but lets layout notices through.
    Chain c;
    mgr->SetCurrentMode(2);
    c.Send(FQMSG_LBUTTONDOWN);
    EXPECT_EQ("", c.Route());
    c.Send(FQMSG_SIZECHANGE);
    EXPECT_EQ("p0 p1 h2 h1 h0 ", c.Route());
    BOOL handled = FALSE;
    LRESULT result = 0;
    c.log.clear();
    c.Send(FQMSG_NCHITTEST, FALSE, &handled, &result);
    EXPECT_EQ(HTCLIENT, result);
    EXPECT_EQ("", c.Route());

    CFqCoModeEdit *em = static_cast<CFqCoModeEdit *>(edit);
    auto lines = em->PlanOverlay(c.f[2]);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0xFF800000u, lines[0].argb);
    c.Send(FQMSG_MOUSEENTER);
    lines = em->PlanOverlay(c.f[2]);
    EXPECT_EQ(0xFFFF0000u, lines[0].argb);
    c.Send(FQMSG_MOUSELEAVE);
    EXPECT_EQ(nullptr, em->HotElement());
    c.f[1]->put_hidden(1);
    IJvData *attrs = nullptr;
    Util::Data::CreateJvData(&attrs);
    attrs->PutInt(L"bShowRedLine", 0);
    EXPECT_EQ(S_OK, mgr->SetModeAttr(2, attrs));
    EXPECT_TRUE(em->PlanOverlay(c.f[0]).empty());
    lines = em->PlanOverlay(c.f[2]);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(PS_DOT, lines[0].penStyle);
    attrs->PutInt(L"bShowRedLine", 1);
    mgr->SetModeAttr(2, attrs);
    attrs->Release();

    // bEditVisible 0 hides the subtree from the edit mode.
    IJvData *item = nullptr;
    Util::Data::CreateJvData(&item);
    item->PutInt(L"bEditVisible", 0);
    c.f[1]->put_itemData(item);
    item->Release();
    EXPECT_FALSE(Util::Fq::IsFrameReachable(c.f[2]));
    EXPECT_TRUE(em->PlanOverlay(c.f[1]).empty());
    BOOL paint = TRUE;
    RECT clip = {};
    mgr->CanPaintFrame(c.f[1], {0, 0, 10, 10}, &paint, &clip);
    EXPECT_FALSE(paint);
    mgr->SetCurrentMode(1);
    edit->Release();
    mgr->Release();
}

TEST(FrameToolTip, WrappingRules)
{
    HDC dc = GetDC(nullptr);
    std::wstring longLine(1000, L'W');
    std::wstring wrapped = FqWrapToolTipText(dc, longLine);
    int pieces = 1;
    for (wchar_t ch : wrapped)
        if (ch == L'\n')
            ++pieces;
    EXPECT_LE(pieces, 51);
    EXPECT_GT(pieces, 1);
    size_t start = 0;
    while (start < wrapped.size()) {
        size_t end = wrapped.find(L'\n', start);
        if (end == std::wstring::npos)
            end = wrapped.size();
        SIZE s = {};
        GetTextExtentPoint32W(dc, wrapped.c_str() + start, (int)(end - start), &s);
        EXPECT_LE(s.cx, 290);
        start = end + 1;
    }
    EXPECT_EQ(L"one\ntwo", FqWrapToolTipText(dc, L"one\r\ntwo"));
    ReleaseDC(nullptr, dc);
}

TEST(FrameToolTip, SharedWindowDelaysAndOwner)
{
    HWND hwnd = CreateTestWindow(200, 200);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 200, 200});
    IFqFrame *a = NewFrame({0, 0, 50, 50}), *b = NewFrame({60, 60, 100, 100});
    root->InsertChild(a, nullptr);
    root->InsertChild(b, nullptr);
    BSTR ta = SysAllocString(L"tip A"), tb = SysAllocString(L"tip B");
    a->put_toolTip(ta);
    b->put_toolTip(tb);
    a->put_toolTipInitialTime(70000);
    tagBaseArg arg;
    InitBaseArg(&arg);
    arg.dwMsgId = FQMSG_MOUSEENTER;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(a, &arg, &handled, &result, FALSE);
    HWND tipA = FqToolTipWindow();
    ASSERT_TRUE(tipA);
    EXPECT_EQ(Impl(a), FqToolTipOwner());
    EXPECT_EQ(4464, (int)SendMessageW(tipA, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    Util::Fq::DispatchFrameMsg(b, &arg, &handled, &result, FALSE);
    EXPECT_FALSE(IsWindow(tipA));
    EXPECT_EQ(Impl(b), FqToolTipOwner());
    arg.dwMsgId = FQMSG_MOUSELEAVE;
    Util::Fq::DispatchFrameMsg(a, &arg, &handled, &result, FALSE); // A no longer owns it
    EXPECT_TRUE(FqToolTipWindow());
    BSTR got = nullptr;
    BSTR empty = SysAllocString(L"");
    b->put_toolTip(empty);
    EXPECT_EQ(nullptr, FqToolTipWindow());
    b->get_toolTip(&got);
    EXPECT_EQ(nullptr, got);
    SysFreeString(ta);
    SysFreeString(tb);
    SysFreeString(empty);
    root->Detach();
    a->Release();
    b->Release();
    root->Release();
    DestroyWindow(hwnd);
}

// The edit mode's all-frames search hands the window's screen offset and the ancestors' edit
// visibility down the tree: the answers are those each frame would give on its own.
TEST(FrameHitTest, EditModeSearchOverANestedChain)
{
    HWND hwnd = CreateTestWindow(200, 200);
    ASSERT_TRUE(hwnd);
    SetWindowPos(hwnd, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 200, 200});
    std::vector<IFqFrame *> chain{root};
    for (int i = 0; i < 3; ++i) {
        IFqFrame *f = NewFrame({10, 10, 180 - 20 * i, 180 - 20 * i});
        chain.back()->InsertChild(f, nullptr);
        f->put_rect({10, 10, 180 - 20 * i, 180 - 20 * i});
        chain.push_back(f);
    }
    IFqFrame *side = NewFrame({150, 150, 200, 200});
    root->InsertChild(side, nullptr);
    side->put_rect({150, 150, 200, 200});
    auto search = [hwnd](IFqFrame *from, int x, int y) {
        POINT pt = {x, y};
        ClientToScreen(hwnd, &pt);
        std::deque<IFqFrame *> found;
        CollectFramesFromPoint(from, &pt, found);
        std::vector<IFqFrame *> list(found.begin(), found.end());
        for (IFqFrame *f : found)
            f->Release();
        return list;
    };
    ASSERT_EQ(S_OK, Util::Fq::SetCurrentMode(2));
    EXPECT_EQ((std::vector<IFqFrame *>{chain[3], chain[2], chain[1], root}), search(root, 40, 40));
    EXPECT_EQ((std::vector<IFqFrame *>{side, chain[1], root}), search(root, 175, 175));
    EXPECT_EQ((std::vector<IFqFrame *>{}), search(root, 250, 40));

    IJvData *item = nullptr;
    Util::Data::CreateJvData(&item);
    item->PutInt(L"bEditVisible", 0);
    chain[2]->put_itemData(item);
    item->Release();
    EXPECT_EQ((std::vector<IFqFrame *>{chain[1], root}), search(root, 40, 40));
    // A search from inside the hidden part finds nothing: the start's own ancestors count.
    EXPECT_EQ((std::vector<IFqFrame *>{}), search(chain[3], 40, 40));
    Util::Fq::SetCurrentMode(1);

    root->Detach();
    for (IFqFrame *f : chain)
        f->Release();
    side->Release();
    DestroyWindow(hwnd);
}
