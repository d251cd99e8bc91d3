// The host exports over framework windows: closing every popup of the thread in order, the menu
// position next to its anchor, clearing the mouse state through the parent chain, the frame under a
// point.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "atl/ComObject.h"
#include "atl/ComPtr.h"
#include "elements/controls/CFqCoControl.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqWindowApi.h"
#include "FqWin.h"
#include "PumpMessages.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// Every WM_CLOSE sent on this thread, with its wParam.
struct SentClose {
    HWND hwnd;
    WPARAM wParam;
};
// A global, because a hook procedure gets no context pointer of its own. The test clears it before
// installing the hook.
std::vector<SentClose> g_closes;

// A WH_CALLWNDPROC hook sees sent messages before the window procedure does, but not posted ones.
// The order recorded is therefore the order in which the closes were sent. Each call is passed on
// to the next hook, whether or not it was recorded.
LRESULT CALLBACK RecordClose(int code, WPARAM w, LPARAM l)
{
    const CWPSTRUCT *sent = reinterpret_cast<const CWPSTRUCT *>(l);
    if (code == HC_ACTION && sent->message == WM_CLOSE)
        g_closes.push_back({sent->hwnd, sent->wParam});
    return CallNextHookEx(nullptr, code, w, l);
}

// Plain windows of a class of our own: they stay when closed (no DefWindowProc for WM_CLOSE).
LRESULT CALLBACK KeepOnClose(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    // DefWindowProc would destroy the window on this message. Answering 0 keeps it alive, so the
    // test destroys it itself.
    if (message == WM_CLOSE)
        return 0;
    return DefWindowProcW(hwnd, message, w, l);
}

// Every style needs a class name of its own: registering a name a second time fails, and the
// window would then get the style registered first.
HWND NewPlainWindow(LPCWSTR className, UINT classStyle, bool visible)
{
    WNDCLASSW wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = &KeepOnClose;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 20, 20,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// Created without WS_VISIBLE, so a test that needs the window on the screen has to show it.
CComPtr<IFqWin> NewWindow(LPCWSTR name)
{
    CComPtr<IFqWin> win;
    Util::Fq::CreateObject(IID_IFqWin, win);
    win->CreateWin(nullptr, WS_POPUP, 0, name, 0, 0, 50, 50, nullptr, nullptr);
    return win;
}

HWND HwndOf(IFqFrame *frame)
{
    HWND hwnd = nullptr;
    frame->GetHwnd(&hwnd);
    return hwnd;
}

// Gives the position of the window's first recorded close, or the largest size_t value when it got
// none. Comparing two positions compares the order of closing.
size_t FirstClose(HWND hwnd)
{
    for (size_t i = 0; i < g_closes.size(); ++i)
        if (g_closes[i].hwnd == hwnd)
            return i;
    return static_cast<size_t>(-1);
}

TEST(WindowExportsTest, ClosePopupWindowsClosesInnerPopupsFirst)
{
    CComPtr<IFqWin> main = NewWindow(L"main"), outer = NewWindow(L"outer"), inner = NewWindow(L"inner");
    const HWND hMain = HwndOf(main), hOuter = HwndOf(outer), hInner = HwndOf(inner);
    HWND tool = NewPlainWindow(L"ExportsTestTool", 0, true);
    HWND hiddenTool = NewPlainWindow(L"ExportsTestHidden", 0, false);
    HWND ime = NewPlainWindow(L"ExportsTestIme", CS_IME, true);
    // Two nested modal loops over the main window, as the popups' modal loops record them.
    auto &modal = GetModalOwnerMap();
    // Each entry leads from an owner to the popup over it, here main to outer to inner. The map is
    // shared and taken by reference, so both entries are erased again after the call.
    modal.insert({hMain, hOuter});
    modal.insert({hOuter, hInner});
    // Closing a popup must not keep it in the map: its loop ends with it.
    g_closes.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &RecordClose, nullptr, GetCurrentThreadId());
    Util::Fq::ClosePopupWindows();
    UnhookWindowsHookEx(hook);
    modal.erase(hMain);
    modal.erase(hOuter);

    // Consecutive positions mean innermost first, with no other window closed in between. The
    // visible tool window may come before or after this run.
    const size_t iInner = FirstClose(hInner), iOuter = FirstClose(hOuter), iMain = FirstClose(hMain);
    ASSERT_NE(static_cast<size_t>(-1), iMain);
    EXPECT_EQ(iInner + 1, iOuter);
    EXPECT_EQ(iOuter + 1, iMain);
    EXPECT_NE(static_cast<size_t>(-1), FirstClose(tool));
    EXPECT_EQ(static_cast<size_t>(-1), FirstClose(hiddenTool));
    EXPECT_EQ(static_cast<size_t>(-1), FirstClose(ime));
    for (const SentClose &c : g_closes)
        EXPECT_EQ(1u, c.wParam);

    for (HWND h : {tool, hiddenTool, ime})
        DestroyWindow(h);
    for (IFqWin *w : {main.p, outer.p, inner.p}) {
        w->Detach();
        HWND h = HwndOf(w);
        if (h && IsWindow(h))
            DestroyWindow(h);
    }
    PumpMessages();
}

// Makes an object straight from its class, without a registered creator, so that classes defined
// in this test can be used too. The returned pointer holds the reference.
template <class T>
CComPtr<T> NewObjectOf()
{
    atl::CComObject<T> *object = nullptr;
    atl::CComObject<T>::CreateInstance(&object);
    return CComPtr<T>(object);
}

// The real popup menu, placed where asked (no monitor adjustment): below a frame of a plain tree, beside
// a frame inside an open menu.
TEST(WindowExportsTest, PopupMenuOpensBelowAButtonAndBesideAnOpenMenusItem)
{
    // The checks read the menu's position right after PopupMenu, so that call must return while
    // the menu is still up. This is why blocking is switched off.
    auto newMenu = [] {
        CComPtr<IFqMenuEx> menu;
        Util::Fq::CreateObject(IID_IFqMenuEx, menu);
        if (menu) {
            menu->AttachTo(nullptr, nullptr);
            menu->put_blockMode(FALSE);
            menu->put_disableAdjustPos(TRUE);
        }
        return menu;
    };
    struct Case {
        bool inOpenMenu;
        bool right;
    } cases[] = {{false, false}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inOpenMenu);
        CComPtr<IFqFrame> root;
        // For the open-menu case the root is itself a menu. The query takes its own reference
        // before the temporary menu pointer is gone.
        if (c.inOpenMenu)
            root = CComQIPtr<IFqFrame>(newMenu().p);
        else
            Util::Fq::CreateObject(IID_IFqFrame, root);
        ASSERT_TRUE(root);
        root->put_rect(RECT{0, 0, 200, 200});
        CComPtr<IFqFrame> anchor;
        Util::Fq::CreateObject(IID_IFqFrame, anchor);
        anchor->put_rect(RECT{20, 30, 60, 50});
        anchor->AttachTo(root, nullptr);
        RECT screen = {0, 0, 0, 0};
        anchor->GetScreenRect(&screen);
        CComPtr<IFqMenuEx> menu = newMenu();
        ASSERT_TRUE(menu);
        Util::Fq::PopupMenu(menu, anchor);
        RECT shown = {0, 0, 0, 0};
        menu->GetScreenRect(&shown);
        // With the root at the screen origin, the anchor covers 20,30 to 60,50. A plain tree opens
        // the menu at 20,50, under the anchor's left edge. Inside a menu it opens at 60,30, level
        // with the anchor's top.
        EXPECT_EQ(c.right ? screen.right : screen.left, shown.left);
        EXPECT_EQ(c.right ? screen.top : screen.bottom, shown.top);
        menu->Detach();
        anchor->Detach();
        root->Detach();
    }
    CComPtr<IFqMenuEx> menu = newMenu();
    Util::Fq::PopupMenu(nullptr, nullptr);
    Util::Fq::PopupMenu(menu, nullptr);
    BOOL visible = TRUE;
    menu->IsVisible(&visible);
    EXPECT_FALSE(visible) << "nothing without an anchor";
    menu->Detach();
    PumpMessages();
}

TEST(WindowExportsTest, ClearMousePointerLooksAboveTheFrameOnly)
{
    EXPECT_EQ(E_FAIL, Util::Fq::ClearMousePointer(nullptr));
    CComPtr<IFqWin> win = NewWindow(L"mouse");
    // The window itself is a window, but its own parent chain holds none.
    EXPECT_EQ(E_FAIL, Util::Fq::ClearMousePointer(win));
    CComPtr<IFqFrame> child;
    Util::Fq::CreateObject(IID_IFqFrame, child);
    child->AttachTo(win, nullptr);
    CComPtr<IFqFrame> grandChild;
    Util::Fq::CreateObject(IID_IFqFrame, grandChild);
    grandChild->AttachTo(child, nullptr);
    // The search climbs more than one level: the window is two steps above this frame.
    EXPECT_EQ(S_OK, Util::Fq::ClearMousePointer(grandChild));
    EXPECT_EQ(S_OK, Util::Fq::ClearMousePointer(child));
    HWND hwnd = HwndOf(win);
    win->Detach();
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpMessages();
}

TEST(WindowExportsTest, TopFrameFromPointAnswersTheFrameUnderThePoint)
{
    CComPtr<IFqWin> win = NewWindow(L"point");
    HWND hwnd = HwndOf(win);
    SetWindowPos(hwnd, nullptr, 100, 100, 200, 200, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Gives the framework the same screen rectangle as the native call above: 100 + 200 = 300 on
    // both axes.
    win->put_rect(RECT{100, 100, 300, 300});
    CComPtr<IFqFrame> child;
    Util::Fq::CreateObject(IID_IFqFrame, child);
    child->put_rect(RECT{10, 10, 50, 50});
    child->AttachTo(win, nullptr);
    RECT screen = {0, 0, 0, 0};
    child->GetScreenRect(&screen);
    POINT inside = {screen.left + 5, screen.top + 5};
    CComPtr<IFqFrame> found;
    ASSERT_EQ(S_OK, Util::Fq::TopFrameFromPoint(win, &inside, &found));
    EXPECT_TRUE(atl::IsSameObject(found, child));
    // Cleared so that the result of the first search cannot pass for an answer to the second.
    found = nullptr;
    POINT outside = {5, 5};
    HRESULT hr = Util::Fq::TopFrameFromPoint(win, &outside, &found);
    EXPECT_TRUE(FAILED(hr) || !found);
    EXPECT_EQ(E_FAIL, Util::Fq::TopFrameFromPoint(win, &inside, nullptr));
    win->Detach();
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpMessages();
}

// An element that records the dump request it gets and answers a text.
class DumpingElement : public CFqCoFrame {
public:
    STDMETHOD(GetDumpInfo)(BSTR *text, LONG_PTR flags) override
    {
        ++asked;
        lastFlags = flags;
        if (text)
            *text = SysAllocString(L"frame dump");
        return S_OK;
    }
    int asked = 0;
    // Starts at -1 so that the 0 checked later must have come from the call.
    LONG_PTR lastFlags = -1;
};

TEST(WindowExportsTest, ElementChecksAnswerForLiveAndDetachedElements)
{
    EXPECT_FALSE(Util::Fq::IsValidFqElement(nullptr));
    Util::Fq::DumpFqElementInfo(nullptr);
    CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, frame);
    EXPECT_TRUE(Util::Fq::IsValidFqElement(frame));
    frame->Detach();
    // The local pointer still keeps the object alive here. Validity therefore follows the
    // element's attachment to the framework and not its reference count.
    EXPECT_FALSE(Util::Fq::IsValidFqElement(frame));

    CComPtr<DumpingElement> dumping = NewObjectOf<DumpingElement>();
    Util::Fq::DumpFqElementInfo(dumping);
    EXPECT_EQ(1, dumping->asked);
    EXPECT_EQ(0, dumping->lastFlags);
}

TEST(WindowExportsTest, ForegroundAndInputContextReachTheNativeWindow)
{
    Util::Fq::SetForegroundWindow(nullptr);
    Util::Fq::ImmAssociateContext(nullptr, nullptr);
    CComPtr<IFqWin> win = NewWindow(L"front");
    HWND hwnd = HwndOf(win);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    Util::Fq::SetForegroundWindow(win);
    PumpMessages();
    EXPECT_EQ(hwnd, GetForegroundWindow());
    // Topmost only for a moment: the window ends as an ordinary one.
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    HIMC context = ImmCreateContext();
    ASSERT_TRUE(context);
    Util::Fq::ImmAssociateContext(win, context);
    HIMC now = ImmGetContext(hwnd);
    EXPECT_EQ(context, now);
    // Pairs with ImmGetContext. The association is then removed before the context is destroyed,
    // so the window is not left with a dead one.
    ImmReleaseContext(hwnd, now);
    Util::Fq::ImmAssociateContext(win, nullptr);
    ImmDestroyContext(context);
    win->Detach();
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpMessages();
}

} // namespace
