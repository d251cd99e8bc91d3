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

namespace {

// Every WM_CLOSE sent on this thread, with its wParam.
struct SentClose {
    HWND hwnd;
    WPARAM wParam;
};
std::vector<SentClose> g_closes;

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
    if (message == WM_CLOSE)
        return 0;
    return DefWindowProcW(hwnd, message, w, l);
}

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

CComPtr<IFqWin> NewWindow(LPCWSTR name)
{
    CComPtr<IFqWin> win;
    Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&win));
    win->CreateWin(nullptr, WS_POPUP, 0, name, 0, 0, 50, 50, nullptr, nullptr);
    return win;
}

HWND HwndOf(IFqFrame *frame)
{
    HWND hwnd = nullptr;
    frame->GetHwnd(&hwnd);
    return hwnd;
}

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
    modal.insert({hMain, hOuter});
    modal.insert({hOuter, hInner});
    // Closing a popup must not keep it in the map: its loop ends with it.
    g_closes.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &RecordClose, nullptr, GetCurrentThreadId());
    Util::Fq::ClosePopupWindows();
    UnhookWindowsHookEx(hook);
    modal.erase(hMain);
    modal.erase(hOuter);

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

// A menu that records where it was asked to open: a plain control answering IFqMenu, every menu
// operation but TrackPopup unused.
class RecordingMenu : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<RecordingMenu>,
                      public IFqControlImpl<RecordingMenu, IFqMenu, &IID_IFqMenu> {
public:
    BEGIN_COM_MAP(RecordingMenu)
        COM_INTERFACE_ENTRY(IFqMenu)
        COM_INTERFACE_ENTRY2(IFqControl, IFqMenu)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqMenu)
        COM_INTERFACE_ENTRY2(IFqElement, IFqMenu)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMenu)
    END_COM_MAP()
    RecordingMenu() { m_impl.SetOwner(static_cast<IFqMenu *>(this)); }
    CFqControl &GetImpl() { return m_impl; }

    STDMETHOD(TrackPopup)(IFqFrame *owner, int x, int y) override
    {
        anchor = owner;
        at = {x, y};
        ++calls;
        return S_OK;
    }
    IFqFrame *anchor = nullptr; // borrowed, compared only
    POINT at = {0, 0};
    int calls = 0;

#define UNUSED override { return E_NOTIMPL; }
    STDMETHOD(CreateMenu)() UNUSED
    STDMETHOD(CreatePopupMenu)() UNUSED
    STDMETHOD(CreateMenuItem)(IFqElement **) UNUSED
    STDMETHOD(AddItem)(IFqElement *) UNUSED
    STDMETHOD(Reserved)(IFqElement *, void *) UNUSED
    STDMETHOD(FindItem)(UINT, IFqElement **) UNUSED
    STDMETHOD(GetMenuItemID)(int, UINT *) UNUSED
    STDMETHOD(DeleteMenu)(UINT) UNUSED
    STDMETHOD(GetMenuItemCount)(int *) UNUSED
    STDMETHOD(GetSubMenu)(int, IFqFrame **) UNUSED
    STDMETHOD(BuildMenu)() UNUSED
    STDMETHOD(AddCommandListener)(IUnknown *) UNUSED
    STDMETHOD(UpdateItem)(UINT, IJvData *) UNUSED
    STDMETHOD(get_popupMenu)(BOOL *) UNUSED
    STDMETHOD(put_popupMenu)(BOOL) UNUSED
    STDMETHOD(get_textScalingBkColor)(DWORD *) UNUSED
    STDMETHOD(put_textScalingBkColor)(DWORD) UNUSED
    STDMETHOD(get_imageScalingBkColor)(DWORD *) UNUSED
    STDMETHOD(put_imageScalingBkColor)(DWORD) UNUSED
    STDMETHOD(GetImageScalingSize)(int *, int *) UNUSED
    STDMETHOD(SetImageScalingSize)(int, int) UNUSED
    STDMETHOD(get_heightColor)(DWORD *) UNUSED
    STDMETHOD(put_heightColor)(DWORD) UNUSED
    STDMETHOD(get_arrowTexture)(BSTR *) UNUSED
    STDMETHOD(put_arrowTexture)(BSTR) UNUSED
    STDMETHOD(get_checkTexture)(BSTR *) UNUSED
    STDMETHOD(put_checkTexture)(BSTR) UNUSED
    STDMETHOD(put_selectedBackground)(IFqDraw *) UNUSED
    STDMETHOD(put_seperator)(IFqDraw *) UNUSED
    STDMETHOD(GetHMENU)(HMENU *) UNUSED
    STDMETHOD(get_menuRaiseEvent)(BOOL *) UNUSED
    STDMETHOD(put_menuRaiseEvent)(BOOL) UNUSED
    STDMETHOD(get_trackFlags)(UINT *) UNUSED
    STDMETHOD(put_trackFlags)(UINT) UNUSED
    STDMETHOD(get_menuWidth)(int *) UNUSED
    STDMETHOD(put_menuWidth)(int) UNUSED
#undef UNUSED

private:
    CFqControl m_impl;
};

// The root frame of an open menu's window: a frame that also answers the menu-window id.
class MenuWindowFrame : public CFqCoFrame {
public:
    BEGIN_COM_MAP(MenuWindowFrame)
        COM_INTERFACE_ENTRY_FUNC(IID_IFqMenuWindow, 0, &MenuWindowFrame::AnswerSelf)
        COM_INTERFACE_ENTRY_CHAIN(CFqCoFrame)
    END_COM_MAP()
    static HRESULT WINAPI AnswerSelf(void *self, REFIID, void **out, DWORD_PTR)
    {
        auto *frame = static_cast<IFqFrame *>(static_cast<MenuWindowFrame *>(self));
        frame->AddRef();
        *out = frame;
        return S_OK;
    }
};

template <class T>
CComPtr<T> NewObjectOf()
{
    atl::CComObject<T> *object = nullptr;
    atl::CComObject<T>::CreateInstance(&object);
    return CComPtr<T>(object);
}

TEST(WindowExportsTest, PopupMenuOpensBelowAButtonAndBesideAnOpenMenusItem)
{
    CComPtr<RecordingMenu> menu = NewObjectOf<RecordingMenu>();
    struct Case {
        bool inOpenMenu;
        bool right;
    } cases[] = {{false, false}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inOpenMenu);
        CComPtr<IFqFrame> root;
        if (c.inOpenMenu)
            root = NewObjectOf<MenuWindowFrame>();
        else
            Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&root));
        root->put_rect(RECT{0, 0, 200, 200});
        CComPtr<IFqFrame> anchor;
        Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&anchor));
        anchor->put_rect(RECT{20, 30, 60, 50});
        anchor->AttachTo(root, nullptr);
        RECT screen = {0, 0, 0, 0};
        anchor->GetScreenRect(&screen);
        menu->calls = 0;
        Util::Fq::PopupMenu(menu, anchor);
        ASSERT_EQ(1, menu->calls);
        EXPECT_TRUE(atl::IsSameObject(menu->anchor, anchor));
        EXPECT_EQ(c.right ? screen.right : screen.left, menu->at.x);
        EXPECT_EQ(c.right ? screen.top : screen.bottom, menu->at.y);
        anchor->Detach();
        root->Detach();
    }
    menu->calls = 0;
    Util::Fq::PopupMenu(nullptr, nullptr);
    Util::Fq::PopupMenu(menu, nullptr);
    EXPECT_EQ(0, menu->calls);
}

TEST(WindowExportsTest, ClearMousePointerLooksAboveTheFrameOnly)
{
    EXPECT_EQ(E_FAIL, Util::Fq::ClearMousePointer(nullptr));
    CComPtr<IFqWin> win = NewWindow(L"mouse");
    // The window itself is a window, but its own parent chain holds none.
    EXPECT_EQ(E_FAIL, Util::Fq::ClearMousePointer(win));
    CComPtr<IFqFrame> child;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&child));
    child->AttachTo(win, nullptr);
    CComPtr<IFqFrame> grandChild;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&grandChild));
    grandChild->AttachTo(child, nullptr);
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
    win->put_rect(RECT{100, 100, 300, 300});
    CComPtr<IFqFrame> child;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&child));
    child->put_rect(RECT{10, 10, 50, 50});
    child->AttachTo(win, nullptr);
    RECT screen = {0, 0, 0, 0};
    child->GetScreenRect(&screen);
    POINT inside = {screen.left + 5, screen.top + 5};
    CComPtr<IFqFrame> found;
    ASSERT_EQ(S_OK, Util::Fq::TopFrameFromPoint(win, &inside, &found));
    EXPECT_TRUE(atl::IsSameObject(found, child));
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
    LONG_PTR lastFlags = -1;
};

TEST(WindowExportsTest, ElementChecksAnswerForLiveAndDetachedElements)
{
    EXPECT_FALSE(Util::Fq::IsValidFqElement(nullptr));
    Util::Fq::DumpFqElementInfo(nullptr);
    CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&frame));
    EXPECT_TRUE(Util::Fq::IsValidFqElement(frame));
    frame->Detach();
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
    ImmReleaseContext(hwnd, now);
    Util::Fq::ImmAssociateContext(win, nullptr);
    ImmDestroyContext(context);
    win->Detach();
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpMessages();
}

} // namespace
