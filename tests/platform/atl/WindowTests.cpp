// Window objects: message maps through the thunk, chaining, default procedures, subclassing,
// superclassing, reflection, and the final message, also when messages nest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/WindowImpl.h"

using namespace atl;

namespace {

// Shared by the window classes and the raw procedure, so one list shows the order of events across
// them. Windows sends messages within a thread as direct calls, so no lock is needed.
std::vector<std::string> g_log;

void Log(const std::string& event) { g_log.push_back(event); }

// Tells whether an event happened, not when or how often. Tests that care about order compare the
// whole list.
bool Logged(const std::string& event)
{
    for (const std::string& e : g_log)
        if (e == event)
            return true;
    return false;
}

// Left, top, right, bottom: a window 200 wide and 100 high.
const RECT kRect = {10, 10, 210, 110};

// T is the final class, passed down so that the window base can work with it. The map here is
// reached when a derived map chains to it.
template <class T>
class CBaseWindow : public CWindowImpl<T, CWinTraits<WS_POPUP | WS_CLIPCHILDREN, 0>> {
public:
    BEGIN_MSG_MAP(CBaseWindow)
        MESSAGE_HANDLER(WM_APP + 4, OnBaseAnswer)
        MESSAGE_HANDLER(WM_APP + 6, OnBaseAnswer)
    END_MSG_MAP()

    LRESULT OnBaseAnswer(UINT msg, WPARAM, LPARAM, BOOL&) { return msg == WM_APP + 4 ? 7 : 6; }
};

class CLoggingWindow : public CBaseWindow<CLoggingWindow> {
public:
    DECLARE_WND_CLASS(L"FqAtlTestWindow")

    BEGIN_MSG_MAP(CLoggingWindow)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_APP + 1, OnOuter)
        MESSAGE_HANDLER(WM_APP + 2, OnInner)
        MESSAGE_HANDLER(WM_APP + 3, OnAnswer)
        MESSAGE_HANDLER(WM_APP + 4, OnDecline)
        MESSAGE_HANDLER(WM_NCDESTROY, OnNcDestroy)
        CHAIN_MSG_MAP(CBaseWindow<CLoggingWindow>)
    END_MSG_MAP()

    ~CLoggingWindow() override { Log("deleted"); }

    // The value goes back to Windows as the answer to WM_CREATE; -1 makes it destroy the window
    // and fail the creation.
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&)
    {
        Log("create");
        return createResult;
    }
    // Starts the nested case: this message sends another whose handler destroys the window, and
    // then goes on using the object. Deleting the object earlier than the return of this handler
    // would leave it running on freed memory.
    LRESULT OnOuter(UINT, WPARAM, LPARAM, BOOL&)
    {
        Log("outer-begin");
        // Returns after OnInner has finished, so the window is already destroyed on the next line.
        SendMessage(WM_APP + 2);
        // The window is gone, but this object and its handle are kept until this message returns.
        Log(m_hWnd && !::IsWindow(m_hWnd) ? "outer-end, handle kept" : "outer-end");
        return 11;
    }
    LRESULT OnInner(UINT, WPARAM, LPARAM, BOOL&)
    {
        Log("inner");
        // WM_NCDESTROY is delivered inside this call, which puts \"ncdestroy\" between \"inner\"
        // and \"inner-end\" in the log.
        DestroyWindow();
        Log("inner-end");
        return 0;
    }
    // Records which object was reached and what the layer reports as the current message, for the
    // test to compare afterwards.
    LRESULT OnAnswer(UINT, WPARAM, LPARAM, BOOL&)
    {
        seenThis = this;
        const MSG* current = GetCurrentMessage();
        seenMessage = current ? current->message : 0;
        seenHwnd = current ? current->hwnd : nullptr;
        return 42;
    }
    LRESULT OnDecline(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        Log("decline");
        // Declining discards the 99 and lets the search go on into the chained base map, which
        // answers WM_APP + 4 with 7.
        bHandled = FALSE;
        return 99;
    }
    LRESULT OnNcDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        Log("ncdestroy");
        // Left unhandled, so that the message still gets its default processing.
        bHandled = FALSE;
        return 0;
    }
    void OnFinalMessage(HWND hwnd) override
    {
        Log("final");
        finalHwnd = hwnd;
        // The handle arrives as a parameter because the member is already cleared at this point.
        handleAtFinal = m_hWnd;
        // Has to be the last step, as no member may be touched once the object is gone.
        if (deleteOnFinal)
            delete this;
    }

    LRESULT createResult = 0;
    // To be set for objects made with new alone; the windows that tests keep on the stack leave it
    // false.
    bool deleteOnFinal = false;
    CLoggingWindow* seenThis = nullptr;
    UINT seenMessage = 0;
    HWND seenHwnd = nullptr;
    HWND finalHwnd = nullptr;
    // Starts non-null, so a null found later was really written by OnFinalMessage.
    HWND handleAtFinal = reinterpret_cast<HWND>(1);
};

// No class name of its own; the control traits' default style.
class CChildWindow : public CWindowImpl<CChildWindow> {
public:
    // Reflected notifications arrive with their number raised by a fixed offset. The specific
    // handler comes first; the entry after it gives the remaining reflected messages their default
    // processing.
    BEGIN_MSG_MAP(CChildWindow)
        MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        reflectedWParam = wParam;
        // Travels back through the parent as the result of the original WM_COMMAND.
        return 5;
    }
    WPARAM reflectedWParam = 0;
};

// Handles nothing itself: it returns a control's notification to that control, which is found from
// the message's parameters.
class CReflectingParent : public CWindowImpl<CReflectingParent, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_CLASS_EX(L"FqAtlTestParent", CS_DBLCLKS, COLOR_BTNFACE)
    BEGIN_MSG_MAP(CReflectingParent)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

// Registers a copy of the system's EDIT class under a new name. Messages pass this map first, and
// what it leaves goes to the edit control's own procedure.
class CSuperEdit : public CWindowImpl<CSuperEdit, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_SUPERCLASS(L"FqAtlTestEdit", L"EDIT")
    BEGIN_MSG_MAP(CSuperEdit)
        MESSAGE_HANDLER(WM_CHAR, OnChar)
    END_MSG_MAP()

    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
    {
        // A handled message stops here, so an x is not typed; other characters are declined and
        // reach the edit control.
        if (wParam != L'x')
            bHandled = FALSE;
        return 0;
    }
    void OnFinalMessage(HWND) override { Log("edit-final"); }
};

// A window made without the layer, for subclassing.
LRESULT CALLBACK RawProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The answers are chosen to show who replied: the subclass gives 42 for WM_APP + 3 and this
    // procedure 1234, while WM_APP + 7 is known here alone.
    switch (msg) {
    case WM_APP + 3:
        return 1234;
    case WM_APP + 7:
        return 77;
    case WM_NCDESTROY:
        Log("raw-ncdestroy");
        break;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateRawWindow()
{
    // A function-local static registers the class once, on the first call. Registering the same
    // name again would fail.
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RawProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqAtlRawWindow";
        return ::RegisterClassW(&wc);
    }();
    return ::CreateWindowExW(0, MAKEINTATOM(atom), L"raw", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

// A subclass made without the layer, installed over ours.
WNDPROC g_laterPrevious = nullptr;
// Passes everything on unchanged. The previous procedure is in one global, so just one such
// subclass can be in use at a time.
LRESULT CALLBACK LaterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(g_laterPrevious, hwnd, msg, wParam, lParam);
}
void InstallLaterSubclass(HWND hwnd)
{
    // SetWindowLongPtrW returns the procedure it replaces. Over a subclassed window that is the
    // layer's thunk, which must stay callable for as long as this pointer is used.
    g_laterPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
}

class CSubclasser : public CWindowImpl<CSubclasser> {
public:
    BEGIN_MSG_MAP(CSubclasser)
        MESSAGE_HANDLER(WM_APP + 3, OnAnswer)
    END_MSG_MAP()
    LRESULT OnAnswer(UINT, WPARAM, LPARAM, BOOL&) { return 42; }
    void OnFinalMessage(HWND hwnd) override
    {
        Log("sub-final");
        finalHwnd = hwnd;
    }
    HWND finalHwnd = nullptr;
};

// For a window registered with the wide functions, the wide call returns the real address. The
// ANSI call could return a conversion handle, useless for comparing.
WNDPROC ProcOf(HWND hwnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); }

class WindowImpl : public ::testing::Test {
protected:
    // The log is global and would otherwise carry events over from the test before.
    void SetUp() override { g_log.clear(); }
};

}  // namespace

TEST_F(WindowImpl, CreatedWindowRunsItsMessageMapThroughTheThunk)
{
    CLoggingWindow first, second;
    HWND hwnd = first.Create(nullptr, &kRect, L"title");
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(hwnd, first.m_hWnd);
    EXPECT_TRUE(Logged("create"));
    // WS_CHILD is in the mask but not in the expected value, which proves that it is not set.
    EXPECT_EQ(WS_POPUP | WS_CLIPCHILDREN, first.GetStyle() & (WS_POPUP | WS_CLIPCHILDREN | WS_CHILD));
    ASSERT_TRUE(second.Create(nullptr, &kRect, L"second"));

    EXPECT_EQ(42, ::SendMessageW(hwnd, WM_APP + 3, 0, 0));
    EXPECT_EQ(&first, first.seenThis);
    EXPECT_EQ(static_cast<UINT>(WM_APP + 3), first.seenMessage);
    EXPECT_EQ(hwnd, first.seenHwnd);
    // The current message exists while a handler runs and is gone once it has returned.
    EXPECT_EQ(nullptr, first.GetCurrentMessage());
    EXPECT_EQ(42, second.SendMessage(WM_APP + 3));
    EXPECT_EQ(&second, second.seenThis);  // each window lands in its own object

    EXPECT_EQ(7, first.SendMessage(WM_APP + 4));  // declined, then answered by the chained base map
    EXPECT_TRUE(Logged("decline"));
    EXPECT_EQ(6, first.SendMessage(WM_APP + 6));
    EXPECT_EQ(0, first.SendMessage(WM_APP + 9));  // the default procedure
    EXPECT_TRUE(first.SetWindowText(L"changed"));
    wchar_t text[32];
    first.GetWindowText(text, 32);
    EXPECT_STREQ(L"changed", text);

    // One class, registered once, with the declared look.
    EXPECT_EQ(::GetClassLongPtrW(hwnd, GCW_ATOM), ::GetClassLongPtrW(second.m_hWnd, GCW_ATOM));
    wchar_t className[64];
    ::GetClassNameW(hwnd, className, 64);
    EXPECT_STREQ(L"FqAtlTestWindow", className);
    WNDCLASSEXW wc = {sizeof(wc)};
    ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"FqAtlTestWindow", &wc));
    EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS), wc.style);
    // Windows takes a system colour as a class brush when 1 is added to its index, so that colour
    // 0 is not mistaken for no brush.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), wc.hbrBackground);
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), wc.hCursor);
    EXPECT_EQ(nullptr, wc.hIcon);

    // Refused while the object still holds a window; a second handle would replace the first and
    // leave that window without its object.
    EXPECT_EQ(nullptr, first.Create(nullptr, &kRect));  // one window per object
    EXPECT_TRUE(first.DestroyWindow());
    EXPECT_TRUE(second.DestroyWindow());
    EXPECT_EQ(nullptr, first.m_hWnd);
    EXPECT_EQ(hwnd, first.finalHwnd);
    EXPECT_EQ(nullptr, first.handleAtFinal);
}

TEST_F(WindowImpl, ChildWindowsGetTheControlTraitsAndAnOwnClass)
{
    CLoggingWindow parent;
    ASSERT_TRUE(parent.Create(nullptr, &kRect));
    CChildWindow child;
    // The two zeros are the styles; zero lets the window traits supply their defaults. The 5 is
    // the control's id.
    HWND hwnd = child.Create(parent, &kRect, nullptr, 0, 0, 5);
    ASSERT_TRUE(hwnd);
    const DWORD expected = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    EXPECT_EQ(expected, child.GetStyle() & (expected | WS_POPUP));
    EXPECT_EQ(5, ::GetDlgCtrlID(hwnd));
    EXPECT_EQ(parent.m_hWnd, child.GetParent());
    wchar_t className[64];
    ::GetClassNameW(hwnd, className, 64);
    // With no class name declared, the layer makes one up; its first six characters are fixed.
    EXPECT_EQ(0, wcsncmp(L"FqAtl:", className, 6));
    // Windows destroys the children with the parent and sends them WM_NCDESTROY, which clears the
    // handle in the child object.
    parent.DestroyWindow();  // takes the child along
    EXPECT_EQ(nullptr, child.m_hWnd);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(WindowImpl, FinalMessageWaitsForTheOutermostMessageOfTheWindow)
{
    // Made with new because the object deletes itself in OnFinalMessage. The pointer is invalid
    // after the window's destruction.
    CLoggingWindow* window = new CLoggingWindow;
    window->deleteOnFinal = true;
    HWND hwnd = window->Create(nullptr, &kRect);
    ASSERT_TRUE(hwnd);
    g_log.clear();
    EXPECT_EQ(11, ::SendMessageW(hwnd, WM_APP + 1, 0, 0));
    // The window dies in the inner message, but the final message waits until the outer handler
    // has returned. The caller still gets its answer of 11.
    const std::vector<std::string> expected = {"outer-begin", "inner", "ncdestroy", "inner-end",
                                               "outer-end, handle kept", "final", "deleted"};
    EXPECT_EQ(expected, g_log);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(WindowImpl, WindowDestroyedFromOutsideGetsItsFinalMessageAtOnce)
{
    CLoggingWindow* window = new CLoggingWindow;
    window->deleteOnFinal = true;
    HWND hwnd = window->Create(nullptr, &kRect);
    ASSERT_TRUE(hwnd);
    g_log.clear();
    EXPECT_TRUE(::DestroyWindow(hwnd));
    // No other message of this window is running, so the final message follows directly, still
    // within DestroyWindow.
    const std::vector<std::string> expected = {"ncdestroy", "final", "deleted"};
    EXPECT_EQ(expected, g_log);
}

TEST_F(WindowImpl, WindowRefusedDuringCreateLeavesTheObjectToItsCreator)
{
    CLoggingWindow window;
    window.createResult = -1;
    EXPECT_EQ(nullptr, window.Create(nullptr, &kRect));
    EXPECT_TRUE(Logged("create"));
    EXPECT_TRUE(Logged("ncdestroy"));
    // The creator learns of the failure from the null handle and still owns the object. A final
    // message here could delete it a second time.
    EXPECT_FALSE(Logged("final"));
    EXPECT_EQ(nullptr, window.m_hWnd);

    window.createResult = 0;
    HWND hwnd = window.Create(nullptr, &kRect);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(42, window.SendMessage(WM_APP + 3));
    window.DestroyWindow();
    // The log was not cleared in between, and \"final\" was absent above, so the entry comes from
    // the second window.
    EXPECT_TRUE(Logged("final"));
    EXPECT_EQ(hwnd, window.finalHwnd);
}

TEST_F(WindowImpl, SubclassedWindowSeesMessagesFirstAndGetsItsProcedureBack)
{
    HWND raw = CreateRawWindow();
    ASSERT_TRUE(raw);
    CSubclasser sub;
    EXPECT_FALSE(sub.SubclassWindow(nullptr));
    ASSERT_TRUE(sub.SubclassWindow(raw));
    EXPECT_EQ(raw, sub.m_hWnd);
    EXPECT_EQ(42, ::SendMessageW(raw, WM_APP + 3, 0, 0));  // ours first
    EXPECT_EQ(77, ::SendMessageW(raw, WM_APP + 7, 0, 0));  // the rest reaches the window's own procedure
    // Goes straight to the procedure saved when subclassing, past the object's own message map.
    EXPECT_EQ(77, sub.DefWindowProc(WM_APP + 7, 0, 0));
    HWND other = CreateRawWindow();
    EXPECT_FALSE(sub.SubclassWindow(other));  // already holds a live window

    EXPECT_EQ(raw, sub.UnsubclassWindow());
    EXPECT_EQ(&RawProc, ProcOf(raw));
    EXPECT_EQ(nullptr, sub.m_hWnd);
    EXPECT_EQ(1234, ::SendMessageW(raw, WM_APP + 3, 0, 0));
    // Nothing is attached any more, so there is no window to return.
    EXPECT_EQ(nullptr, sub.UnsubclassWindow());

    // Destroyed while subclassed: the window's procedure still sees its last message.
    ASSERT_TRUE(sub.SubclassWindow(raw));
    EXPECT_TRUE(::DestroyWindow(raw));
    EXPECT_TRUE(Logged("raw-ncdestroy"));
    EXPECT_TRUE(Logged("sub-final"));
    EXPECT_EQ(raw, sub.finalHwnd);
    EXPECT_EQ(nullptr, sub.m_hWnd);

    // The object is reused for the next window.
    ASSERT_TRUE(sub.SubclassWindow(other));
    EXPECT_EQ(42, ::SendMessageW(other, WM_APP + 3, 0, 0));
    ::DestroyWindow(other);
}

TEST_F(WindowImpl, UnsubclassUnderALaterSubclassNeedsForceAndKeepsTheLaterChainWorking)
{
    HWND raw = CreateRawWindow();
    ASSERT_TRUE(raw);
    CSubclasser sub;
    ASSERT_TRUE(sub.SubclassWindow(raw));
    InstallLaterSubclass(raw);
    EXPECT_EQ(42, ::SendMessageW(raw, WM_APP + 3, 0, 0));  // through the later subclass to ours

    // The window's current procedure is the later one, not ours. Restoring the old one would cut
    // the later subclass off, so the call refuses and changes nothing.
    EXPECT_EQ(nullptr, sub.UnsubclassWindow(FALSE));
    EXPECT_EQ(raw, sub.m_hWnd);
    // Forced, the window is set back to its own procedure, which also takes the later subclass out
    // of the chain.
    EXPECT_EQ(raw, sub.UnsubclassWindow(TRUE));
    EXPECT_EQ(&RawProc, ProcOf(raw));
    EXPECT_EQ(1234, ::SendMessageW(raw, WM_APP + 3, 0, 0));
    // Whoever still calls our old procedure reaches the window's own one, with the right window.
    EXPECT_EQ(1234, ::CallWindowProcW(g_laterPrevious, raw, WM_APP + 3, 0, 0));
    EXPECT_EQ(77, ::CallWindowProcW(g_laterPrevious, raw, WM_APP + 7, 0, 0));
    ::DestroyWindow(raw);
    // The object had let go of the window before it was destroyed, so it gets no final message.
    EXPECT_FALSE(Logged("sub-final"));
}

TEST_F(WindowImpl, DeletingTheObjectOfALiveWindowUnhooksIt)
{
    CLoggingWindow* window = new CLoggingWindow;
    HWND hwnd = window->Create(nullptr, &kRect);
    ASSERT_TRUE(hwnd);
    // The window outlives its object, so the hook must be gone before the memory is; the next
    // message would otherwise reach a deleted object.
    delete window;
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(0, ::SendMessageW(hwnd, WM_APP + 3, 0, 0));  // plain default procedure now
    EXPECT_TRUE(::DestroyWindow(hwnd));
    EXPECT_FALSE(Logged("final"));

    // Under a later subclass the thunk stays behind as a forwarder to the previous procedure.
    HWND raw = CreateRawWindow();
    CSubclasser* sub = new CSubclasser;
    ASSERT_TRUE(sub->SubclassWindow(raw));
    InstallLaterSubclass(raw);
    delete sub;
    // The path is now the later subclass, the thunk left behind, then the raw procedure: 1234
    // instead of the 42 that the deleted object would have given.
    EXPECT_EQ(1234, ::SendMessageW(raw, WM_APP + 3, 0, 0));
    EXPECT_EQ(77, ::SendMessageW(raw, WM_APP + 7, 0, 0));
    EXPECT_TRUE(::DestroyWindow(raw));
    EXPECT_TRUE(Logged("raw-ncdestroy"));
    EXPECT_FALSE(Logged("sub-final"));
}

TEST_F(WindowImpl, SuperclassKeepsTheCopiedClassBehaviour)
{
    CSuperEdit edit;
    HWND hwnd = edit.Create(nullptr, &kRect, L"abc");
    ASSERT_TRUE(hwnd);
    WNDCLASSEXW original = {sizeof(original)};
    WNDCLASSEXW copy = {sizeof(copy)};
    ASSERT_TRUE(::GetClassInfoExW(nullptr, L"EDIT", &original));
    ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"FqAtlTestEdit", &copy));
    // The edit control keeps its state in these extra bytes, so the copied class has to reserve
    // the same number.
    EXPECT_EQ(original.cbWndExtra, copy.cbWndExtra);
    EXPECT_NE(::DefWindowProcW, edit.m_pfnSuperWindowProc);

    EXPECT_EQ(3, edit.GetWindowTextLength());  // the edit control keeps the text
    edit.SendMessage(WM_CHAR, L'x', 1);         // swallowed by our map
    EXPECT_EQ(3, edit.GetWindowTextLength());
    edit.SendMessage(WM_CHAR, L'y', 1);  // typed by the edit control
    EXPECT_EQ(4, edit.GetWindowTextLength());
    edit.DestroyWindow();
    EXPECT_TRUE(Logged("edit-final"));
    // The saved procedure belongs to the destroyed window; resetting it makes the object ready for
    // another one.
    EXPECT_EQ(::DefWindowProcW, edit.m_pfnSuperWindowProc);
}

TEST_F(WindowImpl, ReflectionSendsNotificationsBackToTheChild)
{
    CReflectingParent parent;
    ASSERT_TRUE(parent.Create(nullptr, &kRect));
    CChildWindow child;
    ASSERT_TRUE(child.Create(parent, &kRect, nullptr, 0, 0, 9));

    // The low word is the control's id and the high word the notification code; the control's
    // handle goes in the other parameter.
    const WPARAM command = MAKEWPARAM(9, BN_CLICKED);
    EXPECT_EQ(5, parent.SendMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(child.m_hWnd)));
    EXPECT_EQ(command, child.reflectedWParam);
    // What the child does not handle gets the default answer of the original message.
    HDC dc = ::GetDC(child);
    LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(::DefWindowProcW(child, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd)),
              brush);
    // Keeps the comparison above from passing just because both sides are zero.
    EXPECT_NE(0, brush);
    ::ReleaseDC(child, dc);
    // Without a child to name, the parent's default procedure answers.
    EXPECT_EQ(0, parent.SendMessage(WM_COMMAND, command, 0));
    parent.DestroyWindow();
}

namespace {

// Weights the arguments differently, so that one sum shows whether each arrived in its place.
LRESULT CALLBACK ThunkTarget(HWND object, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return reinterpret_cast<LRESULT>(object) + msg + wParam * 10 + lParam * 100;
}
// The negative result tells this target from the first one.
LRESULT CALLBACK OtherTarget(HWND object, UINT, WPARAM, LPARAM) { return -reinterpret_cast<LRESULT>(object); }

}  // namespace

TEST(WndProcThunk, ReplacesTheWindowArgumentAndLivesInExecutableMemory)
{
    CWndProcThunk first, second;
    EXPECT_FALSE(first.IsAllocated());
    ASSERT_TRUE(first.Init(ThunkTarget, reinterpret_cast<void*>(0x10000)));
    ASSERT_TRUE(second.Init(ThunkTarget, reinterpret_cast<void*>(0x20000)));
    EXPECT_NE(first.GetWNDPROC(), second.GetWNDPROC());
    // The handle passed in leaves no trace: 0x10000 from the thunk, 3 for the message, 4 * 10 and
    // 5 * 100. The other arguments go through unchanged.
    EXPECT_EQ(0x10000 + 3 + 40 + 500, first.GetWNDPROC()(reinterpret_cast<HWND>(0x1234), 3, 4, 5));
    EXPECT_EQ(0x20000 + 1, second.GetWNDPROC()(nullptr, 1, 0, 0));

    WNDPROC before = first.GetWNDPROC();
    ASSERT_TRUE(first.Init(OtherTarget, reinterpret_cast<void*>(7)));
    // The address has to stay the same, because a window may already hold it as its procedure.
    EXPECT_EQ(before, first.GetWNDPROC());  // rewritten in place
    EXPECT_EQ(-7, first.GetWNDPROC()(nullptr, 0, 0, 0));

    MEMORY_BASIC_INFORMATION info = {};
    ASSERT_TRUE(::VirtualQuery(reinterpret_cast<void*>(first.GetWNDPROC()), &info, sizeof(info)));
    // One of the four execute protections is enough. Without it, a processor that enforces data
    // execution prevention would fault on the first call.
    EXPECT_TRUE(info.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY))
        << std::hex << info.Protect;
}
