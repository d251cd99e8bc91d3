// Message reflection through a real framework window: a native child control registered for a
// message gets it back as its OCM_ twin and the route never sees it; unregistered messages still go to
// the route; registrations end by request and with the window; owner-draw messages of menu items go
// to the menu element of the open popup; the open-popup stack follows WM_INITMENUPOPUP and
// WM_UNINITMENUPOPUP.
#include <gtest/gtest.h>
#include <olectl.h>

#include <vector>

#include "elements/windows/FqMsgReflect.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "WinMenuFake.h"
#include "WinTestSupport.h"

namespace {

// Passed in place of a menu handle when the child is created, which is how Windows takes a child
// id. The owner-draw records and WM_COMMAND carry the same number, and offsets from it (1002,
// 1006) serve as ids that have no registration.
constexpr int kButtonId = 1001;
// Nonzero and unlike any answer scripted on the route, so a result of 0x55 can only have come from
// the child.
constexpr LRESULT kChildAnswer = 0x55;

// What the subclassed child control heard of the OCM_ range.
struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because a window procedure gets no pointer to the fixture. It grows across sends, so it
// has to be cleared before a send whose messages are counted.
std::vector<Heard> g_heard;
WNDPROC g_buttonProc = nullptr;

LRESULT CALLBACK RecordingButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // OCM__BASE is 0x2000 and WM_USER is 0x400, so the range is 0x2000 to 0x23FF. WM_COMMAND
    // (0x0111) comes back as 0x2111 and is caught here; the plain 0x0111 falls through to the
    // button's own procedure.
    if (message >= OCM__BASE && message < OCM__BASE + WM_USER) {
        g_heard.push_back({message, wParam, lParam});
        return kChildAnswer;
    }
    return CallWindowProcW(g_buttonProc, hwnd, message, wParam, lParam);
}

int g_cancelModes = 0;
WNDPROC g_winProc = nullptr;

// Counts WM_CANCELMODE and still forwards it, so the framework window behaves as it does without
// the counter.
LRESULT CALLBACK CancelCountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CANCELMODE)
        ++g_cancelModes;
    return CallWindowProcW(g_winProc, hwnd, message, wParam, lParam);
}

// Records the frame messages that reach a frame's hooks.
class RecordingHook final : public IFqMsgHook {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        // IDispatch is accepted too, because the hook interface derives from it and one pointer
        // serves all three ids.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IFqMsgHook)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Reaching zero deletes nothing, so a test has to detach the hook with DelMsgHook before the
    // object goes out of scope.
    STDMETHOD_(ULONG, Release)() override { return --refs; } // lives on the test's stack
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        tagItemArg copy = {};
        // The copy is bounded by the smaller of the two sizes: a shorter record leaves the tail of
        // the zeroed copy at 0, a longer one is cut off. Copying by value keeps the fields
        // readable after the sender's record is gone, though pItem still points to the sender's
        // data.
        memcpy(&copy, record, record->dwSize < sizeof(copy) ? record->dwSize : sizeof(copy));
        records.push_back(copy);
        return S_OK;
    }
    // Keeps no record, so the size of records counts handling calls alone and a preview of the
    // same message does not double it.
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        return S_OK;
    }

    std::vector<tagItemArg> records;
    // Starts at 1 for the test's own hold on the object.
    ULONG refs = 1;
};

// Puts a subclassed button inside the framework window. Registrations, the popup stack and the
// recording globals outlive a single test, so both SetUp and TearDown bring shared state back to
// empty.
class WinReflectTest : public RoutedWinTest {
protected:
    void SetUp() override
    {
        OpenWin(L"reflect");
        // A fatal assertion inside a helper returns from that helper only; without this check
        // SetUp would go on to create a child under a window that may not exist.
        if (HasFatalFailure())
            return;
        m_button = CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 60, 20, m_hwnd,
                                   reinterpret_cast<HMENU>(kButtonId), GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(m_button);
        // Subclassed after creation, so creation messages go straight to the button class. The old
        // procedure must be kept, since every message outside the OCM_ range is handed to it.
        g_buttonProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingButtonProc)));
        g_heard.clear();
        // Drops whatever the route recorded while the window and its child were being created.
        m_route->calls.clear();
        // The stack is shared between tests, and a test that stopped at a failed assertion may
        // have left popups on it.
        while (FqReflect::PopupMenuDepth())
            FqReflect::PopPopupMenu();
    }
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        // Several tests leave the button registered on purpose and rely on this call. It runs
        // before CloseWin, while the handle still belongs to the button in most tests.
        FqReflect::RemoveReflectWindow(m_button);
        while (FqReflect::PopupMenuDepth())
            FqReflect::PopPopupMenu();
        CloseWin();
    }

    HWND m_button = nullptr;
};

TEST_F(WinReflectTest, RegistrationsAreCheckedAndKeptOnce)
{
    // A handle that was once valid, as opposed to the made-up 0x1234 in the table; both must be
    // refused.
    HWND dead = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    struct Case {
        HWND child;
        UINT message;
        BOOL add;
        HRESULT expected;
    } cases[] = {
        {nullptr, WM_COMMAND, TRUE, E_FAIL},
        {dead, WM_COMMAND, TRUE, E_FAIL},
        {reinterpret_cast<HWND>(0x1234), WM_NOTIFY, TRUE, E_FAIL},
        {m_button, WM_PAINT, TRUE, E_FAIL},
        {m_button, WM_COMMAND + OCM__BASE, TRUE, E_FAIL},
        {m_button, WM_COMMAND, FALSE, E_FAIL}, // never registered
        {m_button, WM_COMMAND, TRUE, S_OK},
        {m_button, WM_COMMAND, TRUE, E_FAIL}, // duplicate
        {m_button, WM_NOTIFY, TRUE, S_OK},    // a second message of the same window
        {m_button, WM_COMMAND, FALSE, S_OK},
        {m_button, WM_COMMAND, FALSE, E_FAIL},
        {m_button, WM_NOTIFY, FALSE, S_OK},
    };
    // The rows build on one another and must keep their order: removal fails before the first add,
    // the second add of WM_COMMAND is the duplicate, and the last row leaves the button with no
    // registration.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].expected, Util::Fq::ModifyReflect(cases[i].child, cases[i].message, cases[i].add))
            << "case " << i;

    const UINT reflectable[] = {WM_DRAWITEM,      WM_MEASUREITEM,     WM_DELETEITEM,     WM_VKEYTOITEM,
                                WM_CHARTOITEM,    WM_COMPAREITEM,     WM_NOTIFY,         WM_COMMAND,
                                WM_HSCROLL,       WM_VSCROLL,         WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT,
                                WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN,   WM_CTLCOLORDLG,    WM_CTLCOLORSCROLLBAR,
                                WM_CTLCOLORSTATIC, WM_PARENTNOTIFY};
    for (UINT message : reflectable)
        EXPECT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, message, TRUE)) << message;
    // The return value is the number of registrations removed: 18, the length of the list above.
    // The table left none behind, so a higher number would mean a leftover or a double entry, and
    // the second call finds nothing.
    EXPECT_EQ(18, FqReflect::RemoveReflectWindow(m_button));
    EXPECT_EQ(0, FqReflect::RemoveReflectWindow(m_button));

    // The window element registers its own window, and fails without one.
    EXPECT_EQ(S_OK, m_win->ModifyReflect(WM_COMMAND, TRUE));
    // The element and the free functions work on the same registrations, so what one adds the
    // other can see.
    EXPECT_TRUE(FqReflect::IsReflectRegistered(m_hwnd, WM_COMMAND));
    EXPECT_EQ(E_FAIL, m_win->ModifyReflect(WM_COMMAND, TRUE));
    EXPECT_EQ(S_OK, m_win->ModifyReflect(WM_COMMAND, FALSE));
    EXPECT_EQ(E_FAIL, m_win->ModifyReflect(WM_PAINT, TRUE));
    IFqWin *windowless = NewWin();
    ASSERT_TRUE(windowless);
    EXPECT_EQ(E_FAIL, windowless->ModifyReflect(WM_COMMAND, TRUE));
    windowless->Release();
}

TEST_F(WinReflectTest, ARegisteredChildGetsItsMessagesBackAndTheRouteDoesNot)
{
    HDC dc = GetDC(m_hwnd);
    NMHDR nm = {m_button, kButtonId, 7};
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = kButtonId;
    dis.hwndItem = m_button;
    MEASUREITEMSTRUCT mis = {};
    // This structure has no window field, unlike the draw, delete and compare records, so the
    // child has to be found through its id.
    mis.CtlType = ODT_BUTTON;
    mis.CtlID = kButtonId; // found with GetDlgItem
    DELETEITEMSTRUCT del = {};
    del.CtlID = kButtonId;
    del.hwndItem = m_button;
    COMPAREITEMSTRUCT cmp = {};
    cmp.CtlID = kButtonId;
    cmp.hwndItem = m_button;
    LPARAM button = reinterpret_cast<LPARAM>(m_button);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The child returns 0x55 each time, but the window passes that on only where the sender
        // uses the result: notify, compare, the colour requests and the two list key messages. For
        // command, draw, measure, delete and scroll it answers 0.
        LRESULT answered; // what the framework window answers
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), button, 0},
        {WM_NOTIFY, kButtonId, reinterpret_cast<LPARAM>(&nm), kChildAnswer},
        {WM_DRAWITEM, kButtonId, reinterpret_cast<LPARAM>(&dis), 0},
        {WM_MEASUREITEM, kButtonId, reinterpret_cast<LPARAM>(&mis), 0},
        {WM_DELETEITEM, kButtonId, reinterpret_cast<LPARAM>(&del), 0},
        {WM_COMPAREITEM, kButtonId, reinterpret_cast<LPARAM>(&cmp), kChildAnswer},
        {WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), button, kChildAnswer},
        {WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), button, kChildAnswer},
        {WM_VKEYTOITEM, 3, button, kChildAnswer},
        {WM_CHARTOITEM, 3, button, kChildAnswer},
        {WM_HSCROLL, SB_LINEDOWN, button, 0},
        {WM_VSCROLL, SB_LINEUP, button, 0},
    };
    for (const Case &c : cases) {
        // Each message is registered just before it is sent and stays registered, so the click
        // after the loop still finds WM_COMMAND in force.
        ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, c.message, TRUE)) << c.message;
        g_heard.clear();
        m_route->calls.clear();
        // SendMessageW returns only after the window and the child have both handled the message,
        // so the recordings can be checked at once.
        EXPECT_EQ(c.answered, SendMessageW(m_hwnd, c.message, c.wParam, c.lParam)) << c.message;
        ASSERT_EQ(1u, g_heard.size()) << c.message;
        EXPECT_EQ(c.message + OCM__BASE, g_heard[0].message);
        EXPECT_EQ(c.wParam, g_heard[0].wParam) << c.message;
        // For the structure messages this is the same address the sender passed, so the child can
        // write its results, such as an item size, straight into the sender's record.
        EXPECT_EQ(c.lParam, g_heard[0].lParam) << c.message;
        EXPECT_TRUE(m_route->CallsOf({"OnCommand", "OnNotify", "OnCtlColor", "OnDrawItem"}).empty()) << c.message;
    }
    ReleaseDC(m_hwnd, dc);

    // A real click: the button's own notice comes back to it.
    g_heard.clear();
    m_route->calls.clear();
    // BM_CLICK makes the button send WM_COMMAND to its parent by itself, so this covers the path
    // with a wParam and lParam built by Windows rather than by the test.
    SendMessageW(m_button, BM_CLICK, 0, 0);
    ASSERT_EQ(1u, g_heard.size());
    EXPECT_EQ(static_cast<UINT>(OCM_COMMAND), g_heard[0].message);
    EXPECT_EQ(MAKEWPARAM(kButtonId, BN_CLICKED), g_heard[0].wParam);
    EXPECT_TRUE(m_route->CallsOf({"OnCommand"}).empty());
}

// A control asks for its item size by id from the window it was created under, also after it moved to
// another parent: a control registered for the measure request still gets it, an unregistered id not.
TEST_F(WinReflectTest, AMovedChildStillGetsItsMeasureRequest)
{
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 80, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, WM_MEASUREITEM, TRUE));
    SetParent(m_button, host);
    // Guards the premise: GetDlgItem looks at direct children only, so after the move the id
    // lookup fails and the message can reach the button only by way of its registration.
    ASSERT_FALSE(GetDlgItem(m_hwnd, kButtonId));
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_BUTTON;
    mis.CtlID = kButtonId;
    g_heard.clear();
    SendMessageW(m_hwnd, WM_MEASUREITEM, kButtonId, reinterpret_cast<LPARAM>(&mis));
    ASSERT_EQ(1u, g_heard.size());
    EXPECT_EQ(static_cast<UINT>(OCM_MEASUREITEM), g_heard[0].message);
    g_heard.clear();
    // Id 1006 belongs to no control, so the fallback must match the id and not simply pick a child
    // registered for measuring.
    mis.CtlID = kButtonId + 5;
    LRESULT result = 0;
    // Called directly because the return value matters here; through SendMessageW a refusal would
    // be hidden behind the window's own answer.
    EXPECT_FALSE(FqReflect::ReflectMsg(m_hwnd, WM_MEASUREITEM, kButtonId + 5, reinterpret_cast<LPARAM>(&mis), &result));
    EXPECT_TRUE(g_heard.empty());
    // Destroying a window destroys its children, so the button goes back to the framework window
    // before the host is removed.
    SetParent(m_button, m_hwnd);
    DestroyWindow(host);
}

TEST_F(WinReflectTest, UnregisteredMessagesStayWithTheWindow)
{
    // The button asks for its notifications only.
    ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, WM_NOTIFY, TRUE));
    ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, WM_PARENTNOTIFY, TRUE));
    HWND other = CreateWindowExW(0, L"BUTTON", L"o", WS_CHILD, 0, 30, 60, 20, m_hwnd,
                                 reinterpret_cast<HMENU>(kButtonId + 1), nullptr, nullptr);
    ASSERT_TRUE(other);
    NMHDR fromOther = {other, static_cast<UINT_PTR>(kButtonId + 1), 9};
    // 0x31 differs from the child's 0x55, so the result of the send shows which side answered.
    m_route->Answer("OnNotify", TRUE, 0x31);

    EXPECT_EQ(0, SendMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(m_button)));
    EXPECT_EQ(0x31, SendMessageW(m_hwnd, WM_NOTIFY, kButtonId + 1, reinterpret_cast<LPARAM>(&fromOther)));
    // With WM_LBUTTONDOWN in the low word, lParam holds a cursor position, here 0x00010001, and
    // not a child handle. The button's registration for WM_PARENTNOTIFY must therefore not be
    // triggered.
    SendMessageW(m_hwnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 0), MAKELPARAM(1, 1));
    EXPECT_TRUE(g_heard.empty());
    auto calls = m_route->CallsOf({"OnCommand", "OnNotify"});
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("OnCommand", calls[0].op);
    // The route gets the command unpacked: id 1001, the control's handle, then the notice code
    // BN_CLICKED.
    EXPECT_EQ((std::vector<LONG_PTR>{kButtonId, Arg(m_button), BN_CLICKED}), calls[0].args);
    EXPECT_EQ("OnNotify", calls[1].op);

    // Broken or foreign notices are passed on, not followed.
    m_route->calls.clear();
    EXPECT_EQ(0x31, SendMessageW(m_hwnd, WM_NOTIFY, 0, 0));
    EXPECT_EQ(1u, m_route->CallsOf({"OnNotify"}).size());
    // A value no call here would produce; it must still be 77 at the end, since a refused message
    // may not touch the result.
    LRESULT result = 77;
    const UINT pointerMessages[] = {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM};
    // wParam 1 marks these as coming from a control, so a null record is refused. With wParam 0
    // and a popup open, the menu test below expects the same null record to count as handled.
    for (UINT message : pointerMessages)
        EXPECT_FALSE(FqReflect::ReflectMsg(m_hwnd, message, 1, 0, &result)) << message;
    // A WM_COMMAND without a window in lParam comes from a menu or an accelerator, so there is no
    // control to send it back to.
    EXPECT_FALSE(FqReflect::ReflectMsg(m_hwnd, WM_COMMAND, 0, 0, &result));
    // lParam happens to be the button's handle, yet WM_SIZE is not a reflectable message and must
    // not be read that way.
    EXPECT_FALSE(FqReflect::ReflectMsg(m_hwnd, WM_SIZE, 0, reinterpret_cast<LPARAM>(m_button), &result));
    EXPECT_EQ(77, result);
    EXPECT_TRUE(g_heard.empty());
    DestroyWindow(other);
}

TEST_F(WinReflectTest, RegistrationsEndOnRequestAndWithTheFrameworkWindow)
{
    ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, WM_COMMAND, TRUE));
    ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(m_button, WM_COMMAND, FALSE));
    SendMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(m_button));
    EXPECT_TRUE(g_heard.empty());
    // Removing the registration gives the command back to the route, not just away from the child.
    EXPECT_EQ(1u, m_route->CallsOf({"OnCommand"}).size());

    // The window's own registrations go with it; those of another window stay with their owner.
    HWND plain = NewPlainWindow();
    ASSERT_EQ(S_OK, m_win->ModifyReflect(WM_COMMAND, TRUE));
    ASSERT_EQ(S_OK, m_win->ModifyReflect(WM_NOTIFY, TRUE));
    ASSERT_EQ(S_OK, Util::Fq::ModifyReflect(plain, WM_COMMAND, TRUE));
    // Destroyed directly and not through the fixture, so the cleanup has to hang on the window's
    // destruction. Afterwards the handle serves only as a lookup key.
    DestroyWindow(m_hwnd);
    EXPECT_FALSE(FqReflect::IsReflectRegistered(m_hwnd, WM_COMMAND));
    EXPECT_FALSE(FqReflect::IsReflectRegistered(m_hwnd, WM_NOTIFY));
    EXPECT_TRUE(FqReflect::IsReflectRegistered(plain, WM_COMMAND));
    // S_OK proves the entry was still there, and removes it before the handle becomes invalid.
    EXPECT_EQ(S_OK, Util::Fq::ModifyReflect(plain, WM_COMMAND, FALSE));
    DestroyWindow(plain);
}

TEST_F(WinReflectTest, OpenPopupStackFollowsTheMenuMessages)
{
    HMENU first = CreatePopupMenu();
    HMENU second = CreatePopupMenu();
    // Placed on top of the framework's procedure, so the counter sees each message first and also
    // one the window sends to itself.
    g_winProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CancelCountingProc)));
    g_cancelModes = 0;

    SendMessageW(m_hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(first), 0);
    SendMessageW(m_hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(second), 1);
    EXPECT_EQ(2u, FqReflect::PopupMenuDepth());
    EXPECT_EQ(second, FqReflect::TopPopupMenu());
    // The high word of lParam is 0, so this is an ordinary popup closing: the stack shrinks by one
    // and no WM_CANCELMODE may follow.
    SendMessageW(m_hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(second), 0);
    EXPECT_EQ(first, FqReflect::TopPopupMenu());
    EXPECT_EQ(0, g_cancelModes);
    // The system menu closing also ends any menu mode it left.
    SendMessageW(m_hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(first), MAKELPARAM(0, MF_SYSMENU));
    EXPECT_EQ(0u, FqReflect::PopupMenuDepth());
    EXPECT_EQ(1, g_cancelModes);
    // Popping an empty stack does nothing.
    SendMessageW(m_hwnd, WM_UNINITMENUPOPUP, 0, 0);
    EXPECT_EQ(0u, FqReflect::PopupMenuDepth());
    EXPECT_EQ(nullptr, FqReflect::TopPopupMenu());
    // Opening, closing and cancelling menus must stay off the route altogether.
    EXPECT_TRUE(m_route->calls.empty());

    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_winProc));
    DestroyMenu(first);
    DestroyMenu(second);
}

TEST_F(WinReflectTest, OwnerDrawnMenuItemsGoToTheMenuElement)
{
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(popup);
    IFqControl *element = NewControl();
    ASSERT_TRUE(element);
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    ASSERT_EQ(S_OK, hooks.QueryFrom(element));
    RecordingHook hook;
    ASSERT_EQ(S_OK, hooks->AddMsgHook(&hook));
    (*FqReflect::GetMenuFrameMap())[popup] = element;

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 40;
    // For ODT_MENU Windows stores the menu handle in hwndItem, so the field must not be used as a
    // window there.
    dis.hwndItem = reinterpret_cast<HWND>(popup);
    LRESULT result = 5;
    // No popup is open: a menu item has nothing to go to.
    EXPECT_FALSE(FqReflect::ReflectMsg(m_hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis), &result));
    EXPECT_TRUE(hook.records.empty());

    // The only change from the refused call above is that the popup is now on the stack, and the
    // same record reaches the element.
    SendMessageW(m_hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(0, SendMessageW(m_hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)));
    ASSERT_EQ(1u, hook.records.size());
    // Refers into the vector, which may reallocate when another record arrives, so it should not
    // be read after further messages have been sent.
    const tagItemArg &record = hook.records[0];
    EXPECT_EQ(static_cast<DWORD>(FQMSG_DRAWITEM), record.dwMsgId);
    // Tied to the layout of tagItemArg: a changed field means a changed size here, and hooks rely
    // on it to know how much they may read.
    EXPECT_EQ(40u, record.dwSize);
    EXPECT_EQ(0u, record.dwReserved0);
    EXPECT_EQ(0u, record.wParam);
    // The element gets the address of the sender's structure, not a copy.
    EXPECT_EQ(&dis, record.pItem);
    EXPECT_TRUE(m_route->CallsOf({"OnDrawItem"}).empty());

    // Deleting and comparing menu items is answered with nothing done; a broken record is not followed.
    DELETEITEMSTRUCT del = {};
    COMPAREITEMSTRUCT cmp = {};
    // TRUE means the message counts as handled and goes no further, even though the element's hook
    // hears nothing of it.
    EXPECT_TRUE(FqReflect::ReflectMsg(m_hwnd, WM_DELETEITEM, 0, reinterpret_cast<LPARAM>(&del), &result));
    EXPECT_TRUE(FqReflect::ReflectMsg(m_hwnd, WM_COMPAREITEM, 0, reinterpret_cast<LPARAM>(&cmp), &result));
    EXPECT_TRUE(FqReflect::ReflectMsg(m_hwnd, WM_DRAWITEM, 0, 0, &result));
    EXPECT_TRUE(FqReflect::ReflectMsg(m_hwnd, WM_MEASUREITEM, 0, 0, &result));
    EXPECT_EQ(1u, hook.records.size());

    // A menu without an element: answered, nothing drawn.
    HMENU bare = CreatePopupMenu();
    dis.hwndItem = reinterpret_cast<HWND>(bare);
    // The bare menu now lies above the popup that has an element. The count staying at 1 shows
    // that drawing does not fall back to the menu underneath.
    SendMessageW(m_hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bare), 0);
    EXPECT_TRUE(FqReflect::ReflectMsg(m_hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis), &result));
    EXPECT_EQ(1u, hook.records.size());
    SendMessageW(m_hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(bare), 0);
    SendMessageW(m_hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);

    FqReflect::GetMenuFrameMap()->erase(popup);
    // Order matters: the hook is detached while the element is still alive and before the hook
    // leaves the stack; then the interface and the element are let go.
    hooks->DelMsgHook(&hook);
    hooks.Release();
    element->Release();
    DestroyMenu(bare);
    DestroyMenu(popup);
}

TEST_F(WinReflectTest, MenuItemsAreMeasuredByTheElementThatHoldsThem)
{
    HMENU topHandle = CreatePopupMenu();
    HMENU subHandle = CreatePopupMenu();
    HMENU deepHandle = CreatePopupMenu();
    IFqFrame *top = NewFakeMenu(topHandle);
    IFqFrame *sub = NewFakeMenu(subHandle);
    IFqFrame *deep = NewFakeMenu(deepHandle);
    // Builds top {3, sub}, sub {5, deep}, deep {8}. Entries that open a submenu carry id 0 and are
    // found by the submenu's handle instead.
    FakeMenuAddItem(top, 3, nullptr);
    FakeMenuAddItem(top, 0, sub);
    FakeMenuAddItem(sub, 5, nullptr);
    FakeMenuAddItem(sub, 0, deep);
    FakeMenuAddItem(deep, 8, nullptr);
    FqReflect::MenuFrameMap &map = *FqReflect::GetMenuFrameMap();
    // The elements must be registered under their handles as well, because the search starts from
    // a handle and not from an element.
    for (auto entry : {std::make_pair(topHandle, top), std::make_pair(subHandle, sub), std::make_pair(deepHandle, deep)})
        map[entry.first] = entry.second;

    struct Case {
        UINT itemId;
        // For a popup item this is the element of the submenu it opens, not of the menu that lists
        // it: subHandle gives sub, although the entry sits in top.
        IFqFrame *expected;
    } cases[] = {
        {3, top},
        {5, sub},
        {8, deep},
        {static_cast<UINT>(reinterpret_cast<UINT_PTR>(subHandle)), sub}, // a popup item, under its own handle
        {static_cast<UINT>(reinterpret_cast<UINT_PTR>(deepHandle)), deep},
        {99, nullptr},
    };
    for (const Case &c : cases) {
        atl::CComPtr<IFqFrame> found = FqReflect::FindMenuItemFrame(topHandle, c.itemId);
        EXPECT_EQ(c.expected, found.p) << c.itemId;
    }
    HMENU unregistered = CreatePopupMenu();
    // Item 3 does exist in top, but a search that starts at a menu without an element finds
    // nothing.
    EXPECT_EQ(nullptr, FqReflect::FindMenuItemFrame(unregistered, 3));
    DestroyMenu(unregistered);

    // A menu that opens itself again further down ends the search instead of the stack.
    FakeMenuAddItem(deep, 0, top);
    // The loop is now top, sub, deep, top. No menu holds id 99, so no match can end the walk early
    // and only the guard against repeats does.
    EXPECT_EQ(nullptr, FqReflect::FindMenuItemFrame(topHandle, 99));
    // Clearing takes item 8 away along with the loop, so it is added again to restore the tree.
    FakeMenuClear(deep);
    FakeMenuAddItem(deep, 8, nullptr);

    // Through the window: the submenu item's measure goes to the submenu element.
    SendMessageW(m_hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(topHandle), 0);
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_MENU;
    mis.itemID = 5;
    EXPECT_EQ(0, SendMessageW(m_hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)));
    EXPECT_EQ(0, FakeMenuDispatches(top));
    EXPECT_EQ(1, FakeMenuDispatches(sub));
    mis.itemID = 99;
    LRESULT result = 0;
    // An id held by no menu is still reported as handled, but is dispatched to nobody. The
    // counters are cumulative, so sub stays at 1 from the measure before.
    EXPECT_TRUE(FqReflect::ReflectMsg(m_hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis), &result));
    EXPECT_EQ(0, FakeMenuDispatches(top) + FakeMenuDispatches(deep));
    EXPECT_EQ(1, FakeMenuDispatches(sub));
    SendMessageW(m_hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(topHandle), 0);

    for (HMENU handle : {topHandle, subHandle, deepHandle}) {
        // Entries go before the elements are released, so the map never names an element this test
        // has already given up.
        map.erase(handle);
        DestroyMenu(handle);
    }
    top->Release();
    sub->Release();
    deep->Release();
}

} // namespace
