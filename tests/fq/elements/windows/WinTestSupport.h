// Shared helpers of the window tests: a recording stand-in of the message route, entered in the
// object registry under the route's creation key, new window elements and controls, and a pump.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "elements/windows/CFqCoWin.h"
#include "fq/FqElementApi.h"

// One operation the receiver called, with its values before the handled flag (and the out value).
struct RouteCall {
    std::string op;
    // LONG_PTR is as wide as a pointer on 32-bit and 64-bit Windows, so numbers, handles and
    // pointers fit in one vector. A pointer is kept as a bare value: what it pointed to may be
    // gone when a test reads the list.
    std::vector<LONG_PTR> args;
    int handledIn = -1; // the handled flag as it came in (-1: no flag)
};

// What the stand-in answers for one operation: the handled flag it sets, the out value it writes,
// the HRESULT it returns, and something it does first.
struct RouteAnswer {
    // Keep handled and result first and in this order: Answer fills them by position from a braced
    // list.
    BOOL handled = FALSE;
    LRESULT result = 0;
    HRESULT hr = S_OK;
    int cancel = 0; // OnClose only
    // Calling an empty std::function throws std::bad_function_call, so it must be tested before it
    // is run.
    std::function<void()> action;
};

class TestRoute final : public IFqMessageRoute {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    // A plain increment, not an interlocked one: the count holds while references are taken and
    // dropped on one thread.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override;
    // The IDispatch part answers E_NOTIMPL and leaves its out parameters untouched, so the route
    // is reached through its own methods, not by name or DISPID.
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

    STDMETHOD(SetRootFrame)(IFqFrame *frame) override;
    STDMETHOD(ClearMouseFrames)() override;
    STDMETHOD(ReleaseFrames)() override;
    STDMETHOD(OnActivate)(UINT state, HWND other, BOOL minimized, BOOL *handled) override;
    STDMETHOD(OnActivateApp)(BOOL active, DWORD threadId, BOOL *handled) override;
    STDMETHOD(OnChar)(UINT character, UINT repeat, BOOL *handled) override;
    STDMETHOD(OnClear)(BOOL *handled) override;
    STDMETHOD(OnClose)(WPARAM wParam, int *cancel, BOOL *handled) override;
    STDMETHOD(OnCommand)(UINT id, HWND control, UINT code, BOOL *handled) override;
    // An operation with a result pointer can hand back RouteAnswer::result; for one without it,
    // such as OnCopy, that value has nowhere to go.
    STDMETHOD(OnCompareItem)(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnCopy)(BOOL *handled) override;
    STDMETHOD(OnCtlColor)(HDC canvas, HWND control, UINT kind, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnCut)(BOOL *handled) override;
    STDMETHOD(OnDeleteItem)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnDisplayChange)(UINT bits, int width, int height, BOOL *handled) override;
    STDMETHOD(OnDrawItem)(WPARAM wParam, LPARAM lParam, BOOL *handled) override;
    STDMETHOD(OnEnable)(BOOL enabled, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnSizeMoveBegin)(BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnEraseBkgnd)(BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnSizeMoveEnd)(BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnFinalMessage)() override;
    STDMETHOD(OnMinMaxInfo)(MINMAXINFO *info, BOOL *handled) override;
    STDMETHOD(OnHotKey)(int id, UINT modifiers, UINT virtualKey, BOOL *handled) override;
    STDMETHOD(OnImeChar)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeComposition)(WPARAM w, LPARAM l, BOOL *handled) override;
    STDMETHOD(OnImeCompositionFull)(BOOL *handled) override;
    STDMETHOD(OnImeControl)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeEndComposition)(BOOL *handled) override;
    STDMETHOD(OnImeKeyDown)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeKeyUp)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeNotify)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeRequest)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeSelect)(WPARAM w, LPARAM l, BOOL *handled) override;
    STDMETHOD(OnImeSetContext)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnImeStartComposition)(BOOL *handled) override;
    STDMETHOD(OnKeyDown)(UINT vk, BOOL down, UINT repeat, UINT flags, BOOL *handled) override;
    STDMETHOD(OnKeyUp)(UINT vk, BOOL down, UINT repeat, UINT flags, BOOL *handled) override;
    STDMETHOD(OnKillFocus)(HWND other, BOOL *handled) override;
    STDMETHOD(OnLButtonDown)(BOOL dbl, int x, int y, UINT keys, BOOL *handled) override;
    STDMETHOD(OnLButtonUp)(int x, int y, UINT keys, BOOL *handled) override;
    STDMETHOD(OnMeasureItem)(WPARAM w, LPARAM l, BOOL *handled) override;
    STDMETHOD(OnMouseActivate)(HWND top, UINT hitTest, UINT mouseMessage, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnMouseLeave)(BOOL *handled) override;
    STDMETHOD(OnMouseMove)(int x, int y, UINT keys, BOOL *handled) override;
    STDMETHOD(OnMouseWheel)(int x, int y, short delta, UINT keys, BOOL *handled) override;
    STDMETHOD(OnMove)(BOOL *handled) override;
    STDMETHOD(OnMoving)(RECT *rect, BOOL *handled) override;
    STDMETHOD(OnNcActivate)(BOOL active, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnNcCalcSize)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnNcHitTest)(int x, int y, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnNcLButtonDblClk)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcLButtonDown)(BOOL dbl, int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcLButtonUp)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcPaint)(HRGN region, BOOL *handled) override;
    STDMETHOD(OnNcRButtonDown)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNcRButtonUp)(int x, int y, UINT hitTest, BOOL *handled) override;
    STDMETHOD(OnNotify)(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) override;
    // The OLE drag operations have no handled flag; they answer by HRESULT and, except for
    // OnOleDragLeave, through effect.
    STDMETHOD(OnOleDragDrop)(IDataObject *data, DWORD keys, int x, int y, DWORD *effect) override;
    STDMETHOD(OnOleDragEnter)(IDataObject *data, DWORD keys, int x, int y, DWORD *effect) override;
    STDMETHOD(OnOleDragLeave)() override;
    STDMETHOD(OnOleDragOver)(DWORD keys, int x, int y, DWORD *effect) override;
    STDMETHOD(OnPaint)(BOOL *handled) override;
    STDMETHOD(OnPaste)(BOOL *handled) override;
    STDMETHOD(OnPosChanging)(WINDOWPOS *pos, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnRButtonDown)(BOOL dbl, int x, int y, UINT keys, BOOL *handled) override;
    STDMETHOD(OnRButtonUp)(int x, int y, UINT keys, BOOL *handled) override;
    STDMETHOD(OnSetCursor)(int x, int y, UINT hitTest, BOOL *handled, LRESULT *result) override;
    STDMETHOD(OnSetFocus)(HWND other, BOOL *handled) override;
    STDMETHOD(OnSetText)(LPCWSTR text, BOOL *handled) override;
    STDMETHOD(OnShowWindow)(BOOL shown, UINT status, BOOL *handled) override;
    STDMETHOD(OnSize)(UINT type, int width, int height, BOOL *handled) override;
    STDMETHOD(OnSysChar)(UINT character, BOOL *handled) override;
    STDMETHOD(OnSysCommand)(UINT command, int x, int y, BOOL *handled) override;
    STDMETHOD(OnSysKeyDown)(UINT vk, BOOL down, UINT repeat, UINT flags, BOOL *handled) override;
    STDMETHOD(OnSysKeyUp)(UINT vk, BOOL down, UINT repeat, UINT flags, BOOL *handled) override;
    STDMETHOD(OnUndo)(BOOL *handled, LRESULT *result) override;

    // Calls of the operations named (all when none is named), in order.
    std::vector<RouteCall> CallsOf(std::initializer_list<const char *> ops = {}) const;
    std::vector<std::string> OpNames() const;
    // Replaces the whole entry, so hr, cancel and action fall back to their defaults. Set those
    // after this call: Answer("OnClose", TRUE) followed by answers["OnClose"].cancel = 1 keeps
    // both, while the other order loses the cancel.
    void Answer(const char *op, BOOL handled, LRESULT result = 0) { answers[op] = {handled, result}; }

    std::vector<RouteCall> calls;
    std::map<std::string, RouteAnswer> answers;
    IFqFrame *root = nullptr; // one reference
    bool detachOnDestroy = true;
    int clears = 0;
    // Starts at 1: whoever creates the route owns that reference and needs no AddRef for it.
    ULONG refs = 1;

private:
    // handled is read and written through the same pointer, so its incoming value has to be saved
    // for RouteCall::handledIn before the answer overwrites it. The braced args refuse pointers
    // and narrowing conversions; Arg turns such values into LONG_PTR first.
    HRESULT Record(const char *op, std::initializer_list<LONG_PTR> args, BOOL *handled, LRESULT *result = nullptr);
};

// The stand-in is made for the route key while installed.
struct RouteFactory {
    static void Install();
    static void Reset();
    static TestRoute *Last();
    static int Made();
    // Static, like keepOnDestroy below: a value set by one test is still there for the next one
    // unless it is put back.
    static bool fail;
    static bool keepOnDestroy; // new routes do not detach their root when the window dies
};

// The caller owns one reference to the returned window; CloseWin gives it up with Release.
IFqWin *NewWin(RECT rect = {0, 0, 0, 0});
IFqControl *NewControl(RECT rect = {0, 0, 10, 10});
CFqWin *WinImpl(IFqWin *win);
HWND HwndOf(IFqWin *win);
void PumpMessages();
// A plain top-level window of its own class; its procedure answers 7 to WM_APP + 3 and counts it.
HWND NewPlainWindow();
extern int g_plainAnswered;
// Messages from WM_APP up to 0xBFFF are free for an application's own use, so this one cannot be
// mistaken for a system message.
constexpr UINT kMsgPlain = WM_APP + 3;

// Brings a value into the form kept in RouteCall::args. if constexpr compiles just the matching
// branch, which is needed because static_cast cannot turn a pointer into an integer. Signed values
// keep their sign (-120 stays -120); a DWORD of 0xFFFFFFFF becomes 4294967295 in a 64-bit build
// but -1 in a 32-bit one.
template <class T>
LONG_PTR Arg(T value)
{
    if constexpr (std::is_pointer<T>::value)
        return reinterpret_cast<LONG_PTR>(value);
    else
        return static_cast<LONG_PTR>(value);
}

// A fixture over one popup window at (100, 50) whose route is the recording stand-in; closing checks
// that every element the window made is gone again.
class RoutedWinTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves this method alone,
    // not the test that called it, so a caller that goes on to use m_hwnd or m_route should wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    void OpenWin(LPCWSTR title)
    {
        RouteFactory::Reset();
        RouteFactory::Install();
        // Counted before NewWin, so the window itself is part of what CloseWin expects to be gone.
        m_startElements = GetFqElementCount();
        m_win = NewWin();
        ASSERT_TRUE(m_win);
        // A popup without border or caption: its client area starts at screen point (100, 50) and
        // measures the full 200 by 150. Without WS_VISIBLE it stays hidden.
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP, 0, title, 100, 50, 200, 150, nullptr, nullptr));
        m_hwnd = HwndOf(m_win);
        // Borrowed: no reference is taken here and CloseWin releases none, so do not use it once
        // the window has let go of its route.
        m_route = RouteFactory::Last();
        ASSERT_TRUE(m_route);
    }
    // Not a TearDown, so the test or a derived fixture has to call it. m_win keeps its old value
    // afterwards; call this once for each OpenWin.
    void CloseWin()
    {
        // Still null when NewWin failed; the count check and the Reset below are due in that case
        // too.
        if (m_win) {
            m_win->Detach();
            m_win->Release();
        }
        // Pumped before the count is compared, so that work still waiting in the message queue
        // does not show up as an element left behind.
        PumpMessages();
        EXPECT_EQ(m_startElements, GetFqElementCount());
        RouteFactory::Reset();
    }

    IFqWin *m_win = nullptr;
    HWND m_hwnd = nullptr;
    TestRoute *m_route = nullptr;
    unsigned int m_startElements = 0;
};
