// Message maps, window binding, reflection and the hidden engine-style window.
#include "mfc/Mfc.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace
{

// Checks how window messages reach C++ objects: through message maps, through binding an object to
// a handle, and through reflection of notifications back to the control that sent them. Most tests
// create a hidden window, send it hand-made messages and compare counters, logs or return values
// that the handlers leave behind. Handlers return distinct numbers so that a result tells which
// map entry ran. Sent messages are handled at once, whereas posted messages and timers need the
// queue to be pumped. The later tests cover subclassing, shared window classes and the unpacking
// of message arguments.
const UINT kMsgStart = WM_APP + 1;
// Has an entry in the base map only, so handling it proves that the search goes on past the
// derived map.
const UINT kMsgBaseOnly = WM_APP + 2;
// The number is assigned by the system at run time, so the map needs an ON_REGISTERED_MESSAGE
// entry that refers to this variable instead of a constant.
UINT g_registeredMsg = ::RegisterWindowMessageW(L"MfcTests.Registered");

// Dispatches what is queued for the windows of this thread and returns when nothing is left,
// without waiting. Posted messages and timers have no effect in these tests until it is called.
void PumpPending()
{
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

class CBaseWnd : public CWnd
{
public:
    std::vector<std::string> log;
    LRESULT OnBaseOnly(WPARAM w, LPARAM l)
    {
        log.push_back("base-only " + std::to_string(w) + "," + std::to_string(l));
        return 11;
    }
    // Shares its message with a handler in the derived class. Its log line or its result of 1
    // would show that the derived entry had been passed over.
    LRESULT OnStartBase(WPARAM, LPARAM)
    {
        log.push_back("start-base");
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(kMsgBaseOnly, &CBaseWnd::OnBaseOnly)
ON_MESSAGE(kMsgStart, &CBaseWnd::OnStartBase)
END_MESSAGE_MAP()

class CEngineWnd : public CBaseWnd
{
public:
    int creates = 0;
    int timers = 0;
    int commands = 0;
    int notifies = 0;
    int registered = 0;
    bool postNcDestroyed = false;
    UINT_PTR lastTimer = 0;

    // A popup without WS_VISIBLE and without a parent, so it receives messages but never appears
    // on screen.
    BOOL CreateHidden()
    {
        return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                        nullptr);
    }

protected:
    int OnCreate(LPCREATESTRUCTW cs)
    {
        ++creates;
        log.push_back("create");
        // The result decides whether creation continues; -1 would make it fail.
        return CWnd::OnCreate(cs);
    }
    void OnTimer(UINT_PTR id)
    {
        ++timers;
        lastTimer = id;
        // Stops the timer on its first tick, so the test can expect a count of exactly 1.
        KillTimer(id);
    }
    LRESULT OnStart(WPARAM w, LPARAM l)
    {
        log.push_back("start " + std::to_string(w) + "," + std::to_string(l));
        return 42;
    }
    void OnCmd() { ++commands; }
    // The answer goes back through r and becomes the result of the sent WM_NOTIFY, 5 for a click.
    void OnNotifyThing(NMHDR* p, LRESULT* r)
    {
        ++notifies;
        *r = LRESULT(p->code == NM_CLICK ? 5 : 6);
    }
    LRESULT OnRegistered(WPARAM w, LPARAM)
    {
        registered += int(w);
        return 0;
    }
    // The last hook in a window's destruction. It only sets a flag, because these objects live on
    // the stack and must not delete themselves.
    void PostNcDestroy() override { postNcDestroyed = true; }
    DECLARE_MESSAGE_MAP()
};

// Names CBaseWnd as the next map to search, so messages without an entry here continue there.
BEGIN_MESSAGE_MAP(CEngineWnd, CBaseWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_MESSAGE(kMsgStart, &CEngineWnd::OnStart)
ON_COMMAND(100, &CEngineWnd::OnCmd)
ON_NOTIFY(NM_CLICK, 200, &CEngineWnd::OnNotifyThing)
ON_REGISTERED_MESSAGE(g_registeredMsg, &CEngineWnd::OnRegistered)
END_MESSAGE_MAP()

} // namespace

TEST(MfcWindow, HiddenWindowIsBoundBeforeCreateAndStaysHidden)
{
    CEngineWnd w;
    ASSERT_TRUE(w.CreateHidden());
    EXPECT_EQ(w.creates, 1); // WM_CREATE reached the map: bound during creation
    // The permanent lookup returns the very object that created the window, not a temporary
    // wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOOLWINDOW);
    // Kept because DestroyWindow clears m_hWnd, and the check below still needs the old handle.
    HWND h = w.m_hWnd;
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_TRUE(w.postNcDestroyed);
    EXPECT_FALSE(::IsWindow(h));
}

TEST(MfcWindow, MessageMapDispatchesMostDerivedFirstThenBase)
{
    CEngineWnd w;
    ASSERT_TRUE(w.CreateHidden());
    EXPECT_EQ(w.SendMessage(kMsgStart, 7, 8), 42);    // the derived entry wins
    EXPECT_EQ(w.SendMessage(kMsgBaseOnly, 1, 2), 11); // found in the base map
    EXPECT_EQ(w.SendMessage(WM_APP + 77, 0, 0), 0);   // no entry: default processing
    ASSERT_TRUE(w.PostMessage(kMsgStart, 3, 4));
    // The posted message has only been queued so far; its log line appears once the queue is
    // pumped.
    PumpPending();
    // No "start-base" line appears, so the derived entry ended the search for kMsgStart.
    std::vector<std::string> want = {"create", "start 7,8", "base-only 1,2", "start 3,4"};
    EXPECT_EQ(w.log, want);
    w.DestroyWindow();
}

TEST(MfcWindow, CommandNotifyRegisteredAndTimerEntries)
{
    CEngineWnd w;
    ASSERT_TRUE(w.CreateHidden());
    // The low word is the command id and the high word the notification code. ON_COMMAND accepts
    // only code 0, so one of these three messages counts.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(101, 0), 0); // other id: not ours
    w.SendMessage(WM_COMMAND, MAKEWPARAM(100, 5), 0); // other code: not ours
    EXPECT_EQ(w.commands, 1);

    NMHDR hdr = {};
    hdr.code = NM_CLICK;
    hdr.idFrom = 200;
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 200, LPARAM(&hdr)), 5);
    hdr.idFrom = 201;
    // The code still matches but the id does not, so the handler is not called and the result
    // stays 0.
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 201, LPARAM(&hdr)), 0);
    EXPECT_EQ(w.notifies, 1);

    w.SendMessage(g_registeredMsg, 3, 0);
    w.SendMessage(g_registeredMsg, 4, 0);
    // The handler adds up wParam, so 3 and 4 give 7 and both messages are shown to have arrived.
    EXPECT_EQ(w.registered, 7);

    w.SetTimer(9, 10);
    DWORD start = ::GetTickCount();
    // Ends at the first tick or after three seconds, so a missing timer fails the test instead of
    // hanging it. The unsigned subtraction stays correct if the tick count wraps.
    while (w.timers == 0 && ::GetTickCount() - start < 3000)
    {
        PumpPending();
        ::Sleep(5);
    }
    EXPECT_EQ(w.timers, 1);
    EXPECT_EQ(w.lastTimer, 9u);
    w.DestroyWindow();
}

namespace
{

// A control that handles its own notifications (reflection) and a parent that counts what reaches it.
class CReflectButton : public CWnd
{
public:
    int clicks = 0;
    int custom = 0;

protected:
    void OnClicked() { ++clicks; }
    // The 99 has to travel back through the parent as the result of the message the parent was
    // sent.
    void OnCustom(NMHDR*, LRESULT* r)
    {
        ++custom;
        *r = 99;
    }
    DECLARE_MESSAGE_MAP()
};

// Reflect entries carry no id, because the control receives only its own notifications.
BEGIN_MESSAGE_MAP(CReflectButton, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, &CReflectButton::OnClicked)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CReflectButton::OnCustom)
END_MESSAGE_MAP()

class CParentWnd : public CWnd
{
public:
    int parentClicks = 0;

protected:
    void OnChildClicked() { ++parentClicks; }
    DECLARE_MESSAGE_MAP()
};

// Id 300 is listed as well, so a click that was not kept by the button would raise the parent's
// count.
BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_BN_CLICKED(300, &CParentWnd::OnChildClicked)
ON_BN_CLICKED(301, &CParentWnd::OnChildClicked)
END_MESSAGE_MAP()

} // namespace

TEST(MfcWindow, ChildNotificationsAreReflectedToTheControlFirst)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CReflectButton button;
    ASSERT_TRUE(button.Create(L"BUTTON", L"b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &parent, 300));
    // A plain child without an object of its own: the parent gets its notifications.
    HWND plain = ::CreateWindowExW(0, L"BUTTON", L"c", WS_CHILD, 0, 30, 50, 20, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(301), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);

    // Notifications are addressed to the parent, with the control's handle in lParam. That handle
    // leads to the button object, which handles the click itself.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), LPARAM(button.m_hWnd));
    // This handle has no object of its own, so the click goes to the parent's map under id 301.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), LPARAM(plain));
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(parent.parentClicks, 1); // the reflected click stayed with the button

    NMHDR hdr = {};
    hdr.hwndFrom = button.m_hWnd;
    hdr.idFrom = 300;
    hdr.code = NM_CUSTOMDRAW;
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 300, LPARAM(&hdr)), 99);
    EXPECT_EQ(button.custom, 1);
    parent.DestroyWindow();
    EXPECT_EQ(button.m_hWnd, nullptr); // the child was unbound when it was destroyed with its parent
}

TEST(MfcWindow, SubclassAndUnsubclassAnExistingWindow)
{
    HWND h =
        ::CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    CEngineWnd w;
    // The window existed before the object, so its WM_CREATE has already passed and OnCreate does
    // not run.
    ASSERT_TRUE(w.SubclassWindow(h));
    // Sent through the plain Windows call, which shows that the window's procedure itself now
    // leads to the object's map.
    EXPECT_EQ(::SendMessageW(h, kMsgStart, 1, 1), 42);
    CEngineWnd other;
    EXPECT_FALSE(other.SubclassWindow(h)); // one object per window
    // Returns the handle and puts the previous window procedure back, so the same message now
    // gives 0. The window itself lives on.
    EXPECT_EQ(w.UnsubclassWindow(), h);
    EXPECT_EQ(::SendMessageW(h, kMsgStart, 1, 1), 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // With no permanent object left, this yields a temporary wrapper. It must not be used after
    // AfxDeleteTempObjects.
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    AfxDeleteTempObjects();
    EXPECT_TRUE(::IsWindow(h)); // temporary objects never destroy their windows
    ::DestroyWindow(h);
}

TEST(MfcWindow, RegisteredClassNamesAreSharedPerStyle)
{
    LPCWSTR a = AfxRegisterWndClass(0);
    LPCWSTR b = AfxRegisterWndClass(0);
    LPCWSTR c = AfxRegisterWndClass(CS_DBLCLKS);
    ASSERT_NE(a, nullptr);
    // Compares the pointers, so the same style has to return the same stored name and not merely
    // equal text.
    EXPECT_EQ(a, b);
    EXPECT_STRNE(a, c);
    WNDCLASSW wc;
    // Looks the class up under the module of the running program, which shows that it was really
    // registered there.
    EXPECT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), c, &wc));
    EXPECT_EQ(wc.style, UINT(CS_DBLCLKS));
}

namespace
{

// Every ON_WM_ entry in one map: the test sends the messages and checks the cracked arguments.
class CAllEntries : public CWnd
{
public:
    // One line per handled message, in order of arrival, with the unpacked arguments where they
    // matter.
    std::vector<std::string> seen;
    // Created for each object so that a color handler's result can be recognized by its handle;
    // the destructor frees it.
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    ~CAllEntries() override { ::DeleteObject(brush); }

protected:
    void Note(const std::string& s) { seen.push_back(s); }
    int OnCreate(LPCREATESTRUCTW)
    {
        Note("create");
        return 0;
    }
    void OnDestroy() { Note("destroy"); }
    void OnNcDestroy()
    {
        Note("ncdestroy");
        // The base call releases the binding between object and handle, so it has to run after the
        // note.
        CWnd::OnNcDestroy();
    }
    void OnClose() { Note("close"); }
    void OnSize(UINT t, int cx, int cy)
    {
        Note("size " + std::to_string(t) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnMove(int x, int y) { Note("move " + std::to_string(x) + "," + std::to_string(y)); }
    void OnPaint()
    {
        // Its construction and destruction begin and end painting, which validates the window;
        // without that, WM_PAINT would keep coming.
        CPaintDC dc(this);
        Note("paint");
    }
    BOOL OnEraseBkgnd(CDC* pDC)
    {
        // Tells apart a message whose device context was wrapped properly from one that arrived
        // without a usable one.
        Note(pDC && pDC->m_hDC ? "erase" : "erase-nodc");
        return TRUE;
    }
    void OnLButtonDown(UINT f, CPoint p)
    {
        Note("ldown " + std::to_string(f) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnLButtonUp(UINT, CPoint) { Note("lup"); }
    void OnLButtonDblClk(UINT, CPoint) { Note("ldbl"); }
    void OnRButtonDown(UINT, CPoint) { Note("rdown"); }
    void OnRButtonUp(UINT, CPoint) { Note("rup"); }
    void OnMouseMove(UINT, CPoint p)
    {
        Note("move-mouse " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnMouseLeave() { Note("leave"); }
    int OnMouseActivate(CWnd*, UINT hit, UINT msg)
    {
        Note("mact " + std::to_string(hit) + " " + std::to_string(msg));
        return MA_NOACTIVATE;
    }
    BOOL OnSetCursor(CWnd*, UINT, UINT)
    {
        Note("cursor");
        return TRUE;
    }
    LRESULT OnNcHitTest(CPoint)
    {
        Note("hittest");
        return HTCLIENT;
    }
    void OnKeyDown(UINT c, UINT n, UINT) { Note("key " + std::to_string(c) + " " + std::to_string(n)); }
    void OnKeyUp(UINT, UINT, UINT) { Note("keyup"); }
    void OnChar(UINT c, UINT, UINT) { Note("char " + std::to_string(c)); }
    void OnSetFocus(CWnd*) { Note("setfocus"); }
    void OnKillFocus(CWnd*) { Note("killfocus"); }
    void OnShowWindow(BOOL b, UINT) { Note(b ? "show" : "hide"); }
    void OnActivate(UINT, CWnd*, BOOL) { Note("activate"); }
    void OnSysCommand(UINT id, LPARAM) { Note("syscmd " + std::to_string(id)); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT n)
    {
        Note("ctlcolor " + std::to_string(n));
        return brush;
    }
    void OnDrawItem(int id, LPDRAWITEMSTRUCT) { Note("draw " + std::to_string(id)); }
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT m)
    {
        Note("measure " + std::to_string(id));
        // Written into the caller's structure, which is how this message returns its answer.
        m->itemHeight = 17;
    }
    void OnDeleteItem(int, LPDELETEITEMSTRUCT) { Note("delete"); }
    int OnCompareItem(int, LPCOMPAREITEMSTRUCT)
    {
        Note("compare");
        return -1;
    }
    BOOL OnQueryEndSession()
    {
        Note("queryend");
        return FALSE;
    }
    void OnEndSession(BOOL b) { Note(b ? "endsession" : "endsession-no"); }
    BOOL OnCopyData(CWnd*, COPYDATASTRUCT* cds)
    {
        Note("copydata " + std::to_string(cds->dwData));
        return TRUE;
    }
    void OnGetMinMaxInfo(MINMAXINFO*) {}
    // Windows derives WM_SIZE and WM_MOVE from the default handling of this message, so the base
    // has to see it.
    void OnWindowPosChanged(WINDOWPOS* p) { CWnd::OnWindowPosChanged(p); }
    void OnContextMenu(CWnd*, CPoint) { Note("context"); }
    void OnHScroll(UINT code, UINT pos, CWnd*)
    {
        Note("hscroll " + std::to_string(code) + " " + std::to_string(pos));
    }
    void OnVScroll(UINT, UINT, CWnd*) { Note("vscroll"); }
    void OnTimer(UINT_PTR) {}
    DECLARE_MESSAGE_MAP()
};

// Each entry fixes the exact signature of its handler, so building this map already checks the
// declarations above.
BEGIN_MESSAGE_MAP(CAllEntries, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY() ON_WM_NCDESTROY() ON_WM_CLOSE() ON_WM_TIMER() ON_WM_SIZE() ON_WM_MOVE() ON_WM_PAINT()
    ON_WM_ERASEBKGND() ON_WM_LBUTTONDOWN() ON_WM_LBUTTONUP() ON_WM_LBUTTONDBLCLK() ON_WM_RBUTTONDOWN()
        ON_WM_RBUTTONUP() ON_WM_MOUSEMOVE() ON_WM_MOUSELEAVE() ON_WM_MOUSEACTIVATE() ON_WM_SETCURSOR()
            ON_WM_NCHITTEST() ON_WM_KEYDOWN() ON_WM_KEYUP() ON_WM_CHAR() ON_WM_SETFOCUS() ON_WM_KILLFOCUS()
                ON_WM_SHOWWINDOW() ON_WM_ACTIVATE() ON_WM_SYSCOMMAND() ON_WM_CTLCOLOR() ON_WM_DRAWITEM()
                    ON_WM_MEASUREITEM() ON_WM_DELETEITEM() ON_WM_COMPAREITEM() ON_WM_QUERYENDSESSION()
                        ON_WM_ENDSESSION() ON_WM_COPYDATA() ON_WM_GETMINMAXINFO() ON_WM_WINDOWPOSCHANGED()
                            ON_WM_CONTEXTMENU() ON_WM_HSCROLL() ON_WM_VSCROLL() END_MESSAGE_MAP()

} // namespace

TEST(MfcWindow, WindowMessageEntriesCrackTheirArguments)
{
    CAllEntries w;
    ASSERT_TRUE(
        w.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"all", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_EQ(w.seen.front(), "create");
    // Drops what creation recorded, so the list compared later holds only the messages sent below.
    w.seen.clear();
    HDC dc = ::GetDC(w.m_hWnd);
    w.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 40));
    // The mask packs -5 as 0xFFFB into 16 bits. The handler must get -5 back; unpacking without
    // the sign would give 65531.
    w.SendMessage(WM_MOVE, 0, MAKELPARAM(-5 & 0xFFFF, 6));
    w.SendMessage(WM_ERASEBKGND, WPARAM(dc), 0);
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8));
    w.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-2 & 0xFFFF, 3));
    // The hit-test code is in the low word and the mouse message in the high word: HTCLIENT is 1
    // and WM_LBUTTONDOWN is 513, recorded as "mact 1 513".
    EXPECT_EQ(w.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    w.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    w.SendMessage(WM_CHAR, 'a', 1);
    w.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // The separate color messages share one handler, which learns the control type from its last
    // argument: 6 for static and 1 for edit.
    EXPECT_EQ(w.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), 0), LRESULT(w.brush));
    EXPECT_EQ(w.SendMessage(WM_CTLCOLOREDIT, WPARAM(dc), 0), LRESULT(w.brush));
    DRAWITEMSTRUCT dis = {};
    MEASUREITEMSTRUCT mis = {};
    COMPAREITEMSTRUCT cis = {};
    EXPECT_EQ(w.SendMessage(WM_DRAWITEM, 12, LPARAM(&dis)), TRUE);
    w.SendMessage(WM_MEASUREITEM, 13, LPARAM(&mis));
    EXPECT_EQ(mis.itemHeight, 17u);
    EXPECT_EQ(w.SendMessage(WM_COMPAREITEM, 0, LPARAM(&cis)), -1);
    EXPECT_EQ(w.SendMessage(WM_QUERYENDSESSION, 0, 0), FALSE);
    w.SendMessage(WM_ENDSESSION, TRUE, 0);
    // 0x30064 is 196708 in decimal, the number the trace shows. It does not fit in 16 bits, so a
    // shortened value would be noticed.
    COPYDATASTRUCT cds = {0x30064, 0, nullptr};
    EXPECT_EQ(w.SendMessage(WM_COPYDATA, 0, LPARAM(&cds)), TRUE);
    // Scroll code and position share wParam: SB_THUMBTRACK is 5 in the low word and 25 is in the
    // high word.
    w.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 25), 0);
    ::ReleaseDC(w.m_hWnd, dc);
    std::vector<std::string> want = {
        "size 0 30x40", "move -5,6", "erase",        "ldown 1 7,8", "move-mouse -2,3", "mact 1 513",
        "key 13 1",     "char 97",   "syscmd 61472", "ctlcolor 6",  "ctlcolor 1",      "draw 12",
        "measure 13",   "compare",   "queryend",     "endsession",  "copydata 196708", "hscroll 5 25"};
    EXPECT_EQ(w.seen, want);
    w.seen.clear();
    w.DestroyWindow();
    // Stops here if fewer than two lines were recorded, because the next check indexes from the
    // end.
    ASSERT_GE(w.seen.size(), 2u);
    // Only the last two lines are fixed, so other messages may be noted earlier in the
    // destruction. WM_NCDESTROY has to be the final one.
    EXPECT_EQ(w.seen[w.seen.size() - 2], "destroy");
    EXPECT_EQ(w.seen.back(), "ncdestroy");
}
