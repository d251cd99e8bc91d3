// The list's header, subclassed and painted by the list into a canvas: background, separators, the
// texts and the sort arrow, each item first offered to the list element as a custom paint request
// (1401); hot tracking on a 50 ms poll, the header click event (not within the double-click time of the
// one before) and a fixed height of 20.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "atl/ComPtr.h"
#include "atl/WindowImpl.h"
#include "runtime/FqTimerSink.h"
#include "FqDraw.h"
#include "FqFontString.h"

class FqListWndSink;

class CFqListHeaderWnd : public atl::CWindowImpl<CFqListHeaderWnd> {
public:
    CFqListHeaderWnd();
    ~CFqListHeaderWnd() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    void SetSink(FqListWndSink *sink) { m_sink = sink; }

    void SetTextColor(DWORD argb);
    void SetArrowGap(int gap) { m_arrowGap = gap & 0xFFFFFF; }
    void SetBackground(IFqDraw *draw) { m_background = draw; }
    void SetHotBackground(IFqDraw *draw) { m_hot = draw; }
    void SetDownBackground(IFqDraw *draw) { m_down = draw; }
    void SetSeparator(IFqDraw *draw) { m_separator = draw; }
    void SetArrows(IFqDraw *up, IFqDraw *down);
    IFqDraw *ArrowUp() const { return m_arrowUp; }
    IFqDraw *ArrowDown() const { return m_arrowDown; }
    void SetArrowShown(BOOL shown) { m_arrowShown = shown; }
    void SetSort(int column, BOOL ascending);
    int HotColumn() const { return m_hotColumn; }
    // The item under the cursor (header items laid from x = 0), or -1.
    int HitTestCursor() const;

private:
    void Paint();
    void Release();
    void OnTick(UINT timerId);

    FqListWndSink *m_sink; // borrowed: the list window clears it before it goes
    atl::CComPtr<IFqFontString> m_text;
    atl::CComPtr<IFqDraw> m_background, m_hot, m_down, m_separator, m_arrowUp, m_arrowDown;
    int m_arrowGap;
    BOOL m_arrowShown;
    BOOL m_ascending;
    int m_sortColumn;
    int m_hotColumn;
    DWORD m_lastClick;
    CFqTimerSinkPtr<CFqListHeaderWnd> m_timer;
};
