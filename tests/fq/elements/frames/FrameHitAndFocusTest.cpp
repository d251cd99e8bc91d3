// The collection of frames under a point in both modes, the foreground test of the click-to-focus
// rule, the modal owner map, and two reactions of the frame's own handler: keyboard focus on a focus
// notice and the refused OLE drop effect.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include <windows.h>

#include "FrameTestSupport.h"
#include "elements/frames/CFqCoFrame.h"
#include "elements/frames/FqFrameIids.h"
#include "fq/FqObjectApi.h"

namespace {

// A frame over a given native window that also answers the popup menu window's interface id.
class CMenuTestFrame : public CFqFrame {
public:
    HWND m_window = nullptr;
    HRESULT GetHwnd(HWND *hwnd) override
    {
        if (!hwnd)
            return E_FAIL;
        *hwnd = m_window;
        return m_window ? S_OK : E_FAIL;
    }
};

class CTestCoMenuFrame : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CTestCoMenuFrame>,
                         public IFqFrameImpl<CTestCoMenuFrame, IFqFrame, &IID_IFqFrame>,
                         public IFqMsgHookSupporterImpl<CTestCoMenuFrame>,
                         public IFqFrameMsgHandlerImpl<CTestCoMenuFrame>,
                         public IFqCalcSizeSupporterImpl<CTestCoMenuFrame> {
public:
    BEGIN_COM_MAP(CTestCoMenuFrame)
        COM_INTERFACE_ENTRY(IFqFrame)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFrame)
        COM_INTERFACE_ENTRY_IID(kIidFqMenuWindow, IFqFrame)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
    END_COM_MAP()
    CTestCoMenuFrame() { m_impl.SetOwner(static_cast<IFqFrame *>(this)); }
    CFqFrame &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CMenuTestFrame m_impl;
};

IFqFrame *NewMenuFrame(HWND hwnd)
{
    atl::CComObject<CTestCoMenuFrame> *created = nullptr;
    if (FAILED(atl::CComObject<CTestCoMenuFrame>::CreateInstance(&created)) || !created)
        return nullptr;
    created->AddRef();
    created->m_impl.m_window = hwnd;
    return static_cast<IFqFrame *>(created);
}

HWND CreateChildWindow(HWND parent)
{
    return CreateWindowExW(0, L"STATIC", L"child", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// root (a window frame, 200 x 200)
//   a (0, 0, 100, 100)
//     a1 (10, 10, 50, 50)
//     a2 (20, 20, 80, 80)
//   b (50, 50, 150, 150)
//     b1 (0, 0, 40, 40) in b, disabled
//   c (150, 150, 200, 200)
//     c1 (-100, -100, 10, 10) in c: sticks out over the point (60, 60)
struct HitTree {
    HWND hwnd = CreateTestWindow(200, 200);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 200, 200});
    IFqFrame *a = NewFrame(), *a1 = NewFrame(), *a2 = NewFrame(), *b = NewFrame(), *b1 = NewFrame(),
             *c = NewFrame(), *c1 = NewFrame();
    HitTree()
    {
        Place(root, a, {0, 0, 100, 100});
        Place(a, a1, {10, 10, 50, 50});
        Place(a, a2, {20, 20, 80, 80});
        Place(root, b, {50, 50, 150, 150});
        Place(b, b1, {0, 0, 40, 40});
        Place(root, c, {150, 150, 200, 200});
        Place(c, c1, {-100, -100, 10, 10});
        b1->put_enable(0);
    }
    static void Place(IFqFrame *parent, IFqFrame *child, RECT r)
    {
        parent->InsertChild(child, nullptr);
        child->put_rect(r);
    }
    ~HitTree()
    {
        root->Detach();
        for (IFqFrame *f : {a, a1, a2, b, b1, c, c1, root})
            f->Release();
        DestroyWindow(hwnd);
    }
    std::vector<IFqFrame *> Collect(int x, int y)
    {
        POINT pt = {x, y};
        ClientToScreen(hwnd, &pt);
        std::deque<IFqFrame *> found;
        CollectFramesFromPoint(root, &pt, found);
        std::vector<IFqFrame *> out(found.begin(), found.end());
        for (IFqFrame *f : found)
            f->Release();
        return out;
    }
};

void SendRecord(IFqFrame *target, tagBaseArg *record)
{
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(target, record, &handled, &result, FALSE);
}

} // namespace

TEST(FrameHitTest, CollectFramesFromPointInBothModes)
{
    HitTree t;
    using List = std::vector<IFqFrame *>;
    // Normal mode: deepest first, later siblings' subtrees before earlier ones, the root last; a
    // disabled frame is not reachable and a frame outside its parent's path is not found.
    EXPECT_EQ((List{t.b, t.a2, t.a, t.root}), t.Collect(60, 60));
    EXPECT_EQ((List{t.a1, t.a, t.root}), t.Collect(15, 15));
    EXPECT_EQ((List{t.root}), t.Collect(190, 10));
    EXPECT_EQ(List{}, t.Collect(300, 300));
    t.root->put_enable(0);
    EXPECT_EQ(List{}, t.Collect(60, 60)); // an unreachable root collects nothing
    t.root->put_enable(1);

    // Edit mode: every frame of the tree in reverse paint order, whatever its parent holds and its
    // enabled state.
    ASSERT_EQ(S_OK, Util::Fq::SetCurrentMode(2));
    EXPECT_EQ((List{t.c1, t.b1, t.b, t.a2, t.a, t.root}), t.Collect(60, 60));
    Util::Fq::SetCurrentMode(1);
}

TEST(FrameHitTest, WindowInForeground)
{
    HWND active = CreateTestWindow(100, 100);
    HWND other = CreateTestWindow(100, 100);
    HWND child = CreateChildWindow(active);
    HWND otherChild = CreateChildWindow(other);
    ASSERT_TRUE(active && other && child && otherChild);
    SetForegroundWindow(active);
    SetActiveWindow(active);
    ASSERT_EQ(active, GetActiveWindow());

    IFqFrame *plain = NewFrame();
    struct Case {
        const char *what;
        IFqFrame *frame;
        BOOL expected;
    } cases[] = {
        {"null frame", nullptr, FALSE},
        {"frame without a window", plain, FALSE},
        {"the active window", NewWindowFrame(active, {0, 0, 100, 100}), TRUE},
        {"a child window of the active window", NewWindowFrame(child, {0, 0, 20, 20}), TRUE},
        {"an inactive window", NewWindowFrame(other, {0, 0, 100, 100}), FALSE},
        {"a child of an inactive window", NewWindowFrame(otherChild, {0, 0, 20, 20}), FALSE},
        {"a menu window, even when active", NewMenuFrame(active), FALSE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, IsWindowInForeground(c.frame)) << c.what;
    for (const Case &c : cases)
        if (c.frame && c.frame != plain)
            c.frame->Release();
    plain->Release();
    DestroyWindow(child);
    DestroyWindow(otherChild);
    DestroyWindow(active);
    DestroyWindow(other);
}

TEST(FrameHitTest, ModalOwnerMapIsOneProcessWideMultimap)
{
    HWND owner = reinterpret_cast<HWND>(0x1000), first = reinterpret_cast<HWND>(0x2000),
         second = reinterpret_cast<HWND>(0x3000);
    std::multimap<HWND, HWND> &map = GetModalOwnerMap();
    EXPECT_EQ(&map, &GetModalOwnerMap());
    map.insert({owner, first});
    map.insert({owner, second});
    // One owner keeps the popups of its modal loops in the order they started.
    auto range = GetModalOwnerMap().equal_range(owner);
    std::vector<HWND> popups;
    for (auto it = range.first; it != range.second; ++it)
        popups.push_back(it->second);
    EXPECT_EQ((std::vector<HWND>{first, second}), popups);
    map.erase(owner);
    EXPECT_EQ(0u, GetModalOwnerMap().count(owner));
}

// Only the focus notice (1003) with a non-zero payload, sent to the frame itself, gives its native
// window the keyboard focus; the other notices of the control family and a lost focus do nothing.
TEST(FrameMessages, FocusNoticeGivesTheWindowTheKeyboardFocus)
{
    HWND hwnd = CreateTestWindow(100, 100);
    HWND elsewhere = CreateTestWindow(100, 100);
    IFqFrame *root = NewWindowFrame(hwnd, {0, 0, 100, 100});
    IFqFrame *child = NewFrame({0, 0, 50, 50});
    root->InsertChild(child, nullptr);
    struct Case {
        DWORD id;
        DWORD value;
        IFqFrame *target;
        bool focused;
    } cases[] = {
        {FQMSG_FOCUSCHANGE, 1, child, true}, // a plain frame focuses the window that holds it
        {FQMSG_FOCUSCHANGE, 1, root, true},
        {FQMSG_FOCUSCHANGE, 0, child, false},
        {FQMSG_DEFAULTACTION, 1, child, false},
        {FQMSG_DEFAULTCHANGE, 1, child, false},
    };
    for (const Case &c : cases) {
        SetFocus(elsewhere);
        ASSERT_EQ(elsewhere, GetFocus());
        tagControlArg arg;
        FqInitFrameMsg(&arg, c.id);
        arg.dwValue = c.value;
        SendRecord(c.target, FqBaseArg(&arg));
        EXPECT_EQ(c.focused ? hwnd : elsewhere, GetFocus()) << c.id << " " << c.value;
    }
    // A frame outside any window has nothing to focus.
    IFqFrame *loose = NewFrame();
    SetFocus(elsewhere);
    tagControlArg arg;
    FqInitFrameMsg(&arg, FQMSG_FOCUSCHANGE);
    arg.dwValue = 1;
    SendRecord(loose, FqBaseArg(&arg));
    EXPECT_EQ(elsewhere, GetFocus());
    loose->Release();
    root->Detach();
    child->Release();
    root->Release();
    DestroyWindow(hwnd);
    DestroyWindow(elsewhere);
}

// A frame with "oleDrop" off writes DROPEFFECT_NONE through the record's effect pointer on drag enter
// and over; one with it on leaves the effect alone, and an ancestor with it off does not refuse for
// its child.
TEST(FrameMessages, OleDragRefusedWhenDropIsOff)
{
    IFqFrame *parent = NewFrame({0, 0, 100, 100});
    IFqFrame *child = NewFrame({0, 0, 50, 50});
    parent->InsertChild(child, nullptr);
    parent->put_oleDrop(FALSE);
    struct Case {
        DWORD id;
        BOOL childDrop;
        DWORD expected;
    } cases[] = {
        {FQMSG_OLEDRAGENTER, FALSE, DROPEFFECT_NONE}, {FQMSG_OLEDRAGOVER, FALSE, DROPEFFECT_NONE},
        {FQMSG_OLEDRAGENTER, TRUE, DROPEFFECT_COPY},  {FQMSG_OLEDRAGOVER, TRUE, DROPEFFECT_COPY},
        {FQMSG_OLEDROP, FALSE, DROPEFFECT_COPY}, // the drop itself is left to the frames that take it
    };
    for (const Case &c : cases) {
        child->put_oleDrop(c.childDrop);
        DWORD effect = DROPEFFECT_COPY;
        if (c.id == FQMSG_OLEDRAGOVER) {
            tagOleDragOverArg arg;
            FqInitFrameMsg(&arg, c.id);
            arg.pdwEffect = &effect;
            SendRecord(child, FqBaseArg(&arg));
        } else if (c.id == FQMSG_OLEDRAGENTER) {
            tagOleDragEnterArg arg;
            FqInitFrameMsg(&arg, c.id);
            arg.pdwEffect = &effect;
            SendRecord(child, FqBaseArg(&arg));
        } else {
            tagOleDropArg arg;
            FqInitFrameMsg(&arg, c.id);
            arg.pdwEffect = &effect;
            SendRecord(child, FqBaseArg(&arg));
        }
        EXPECT_EQ(c.expected, effect) << c.id << " oleDrop " << c.childDrop;
    }
    // Without an effect pointer the refusal has nowhere to go and nothing breaks.
    child->put_oleDrop(FALSE);
    tagOleDragEnterArg arg;
    FqInitFrameMsg(&arg, FQMSG_OLEDRAGENTER);
    SendRecord(child, FqBaseArg(&arg));
    parent->Detach();
    child->Release();
    parent->Release();
}
