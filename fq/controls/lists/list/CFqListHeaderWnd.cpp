/*
 * Draws the column header of a list into an offscreen canvas and reports clicks on it, while the
 * native header control keeps the columns, their widths and the drag to resize. Mouse messages
 * update the hot column and invalidate the window; Paint then reads column texts and widths back
 * from the control. The sort column and direction are only stored here, so whoever sets them must
 * also ask for a repaint. Events and custom paint requests go through the sink, which may be null.
 */
#include "CFqListHeaderWnd.h"

#include <vector>

#include "controls/lists/FqNativeListKit.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "layout/FqLayoutTimers.h"
#include "pentrix/Pentrix.h"
#include "CFqListWnd.h"

namespace {

const DWORD kHeaderText = 0xFF003860u;
const UINT kFormatLeft = 0x8824;
const int kHeight = 20;
const UINT kHotTimer = 1;
const UINT kHotPollMs = 50;
const int kArrowWidth = 9, kArrowHeight = 6;

} // namespace

CFqListHeaderWnd::CFqListHeaderWnd()
    : m_sink(nullptr), m_arrowGap(5), m_arrowShown(TRUE), m_ascending(TRUE), m_sortColumn(-1), m_hotColumn(-1),
      m_lastClick(0)
{
    // Creation can fail, so the later uses of m_text test it; without it a header still paints its
    // background and separators, but no texts or arrow.
    Util::Fq::CreateObject(IID_IFqFontString, m_text);
    if (m_text) {
        m_text->put_color(kHeaderText);
        m_text->put_format(kFormatLeft);
    }
    m_timer.Create(this, &CFqListHeaderWnd::OnTick);
}

CFqListHeaderWnd::~CFqListHeaderWnd()
{
    m_sink = nullptr;
    FqLayoutTimers().Erase(m_timer, 0);
    m_timer.Clear();
    Release();
}

void CFqListHeaderWnd::Release()
{
    m_text = nullptr;
    m_background = m_hot = m_down = m_separator = m_arrowUp = m_arrowDown = nullptr;
}

void CFqListHeaderWnd::SetTextColor(DWORD argb)
{
    if (m_text)
        m_text->put_color(argb);
}

void CFqListHeaderWnd::SetArrows(IFqDraw *up, IFqDraw *down)
{
    m_arrowUp = up;
    m_arrowDown = down;
}

// Stores the state without repainting: the list's HeaderArrow invalidates the header after this
// call.
void CFqListHeaderWnd::SetSort(int column, BOOL ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
}

int CFqListHeaderWnd::HitTestCursor() const
{
    if (!m_hWnd)
        return -1;
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    if (cursor.y < client.top || cursor.y >= client.bottom)
        return -1;
    // Adds up the widths in index order. With columns 100 and 50 wide, a cursor at x = 120 misses
    // 0 to 99 and falls in 100 to 149, so the answer is 1; x = 150 gives -1.
    const int count = static_cast<int>(::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    int x = 0;
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_WIDTH;
        ::SendMessageW(m_hWnd, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        if (cursor.x >= x && cursor.x < x + item.cxy)
            return i;
        x += item.cxy;
    }
    return -1;
}

// The poll stands in for a leave message: it runs while the cursor is over an item, and the first
// tick that finds it elsewhere stops the timer, clears the hot column and repaints.
void CFqListHeaderWnd::OnTick(UINT timerId)
{
    if (timerId != kHotTimer || HitTestCursor() >= 0)
        return;
    FqLayoutTimers().Erase(m_timer, kHotTimer);
    m_hotColumn = -1;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CFqListHeaderWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    result = 0;
    switch (message) {
    case WM_PAINT:
        Paint();
        return TRUE;
    case WM_ERASEBKGND:
        result = 1;
        return TRUE;
    case WM_MOUSEMOVE: {
        const int hit = HitTestCursor();
        // Repainting only on a change keeps plain moves inside one column from flickering; the
        // change also starts the poll that notices the cursor leaving.
        if (hit != m_hotColumn) {
            m_hotColumn = hit;
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
            FqLayoutTimers().SetInterval(kHotPollMs, m_timer, kHotTimer);
        }
        // Left unhandled so that the native header still does its own tracking, such as the resize
        // cursor and the column drag.
        return FALSE;
    }
    case WM_LBUTTONDOWN:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return FALSE;
    case WM_LBUTTONUP: {
        const DWORD now = ::GetTickCount();
        // Unsigned subtraction stays right when the tick count wraps. With a double-click time of
        // 500 ms, releases at 1000, 1300 and 1500 fire, are swallowed and fire again: the second
        // resets m_lastClick to 0, so the third starts afresh.
        if (m_lastClick && now - m_lastClick < ::GetDoubleClickTime()) {
            m_lastClick = 0;
        } else {
            m_lastClick = now;
            if (m_sink) {
                atl::CComPtr<IJvData> bag = FqNewEventBag();
                POINT cursor = {0, 0};
                ::GetCursorPos(&cursor);
                ::ScreenToClient(m_hWnd, &cursor);
                if (bag) {
                    bag->PutInt(L"nIndex", HitTestCursor());
                    bag->PutInt(L"nX", cursor.x);
                    bag->PutInt(L"nY", cursor.y);
                }
                m_sink->FireListEvent(FQEVT_LIST_HEADERCLICK, bag);
            }
        }
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return FALSE;
    }
    case HDM_LAYOUT: {
        result = DefWindowProc(message, wParam, lParam);
        HDLAYOUT *layout = reinterpret_cast<HDLAYOUT *>(lParam);
        // The native layout runs first and is then corrected. The header's height and the top of
        // the area left for rows must agree, or rows would slide under the header or leave a gap.
        // A height of 0, a hidden header, is left alone.
        if (layout && layout->pwpos && layout->prc && layout->pwpos->cy > 0) {
            layout->pwpos->cy = kHeight;
            layout->prc->top = kHeight;
        }
        return TRUE;
    }
    case WM_DESTROY:
        FqLayoutTimers().Erase(m_timer, 0);
        Release();
        return FALSE;
    default:
        return FALSE;
    }
}

void CFqListHeaderWnd::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    if (!dc || IsRectEmpty(&client)) {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    HPCANVAS canvas = CreateCanvas(client.right - client.left, client.bottom - client.top, 0);
    if (!canvas) {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    SetViewportOrg(canvas, -client.left, -client.top, nullptr);
    SetCanvasWindow(canvas, m_hWnd);
    // A new canvas is not cleared: without a background the header shows the button face, as a native
    // header would, instead of whatever the canvas holds.
    if (m_background)
        m_background->Draw(canvas, &client);
    else
        FillSolidRect(canvas, FqArgbFromColorref(::GetSysColor(COLOR_BTNFACE)), &client);
    const int hot = HitTestCursor();
    const bool down = ::GetKeyState(VK_LBUTTON) < 0;
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_text);
    const int count = static_cast<int>(::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    int x = client.left;
    for (int i = 0; i < count; ++i) {
        wchar_t text[255] = {};
        HDITEMW item = {};
        item.mask = HDI_WIDTH | HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 255;
        ::SendMessageW(m_hWnd, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        const RECT r = {x, client.top, x + item.cxy, client.bottom};
        x += item.cxy;
        // 1 is normal, 2 is under the cursor, 3 is under the cursor with the left button down.
        const int state = hot == i ? (down ? 3 : 2) : 1;
        RECT line = {r.right - 1, r.top + 2, r.right + 1, r.bottom - 2};
        if (m_separator)
            m_separator->Draw(canvas, &line);
        // The record handed to the element by address: its layout is fixed, hence the size check
        // below. A nonzero answer means the element painted the item, so the text and the arrow
        // are skipped; the background and separator are already drawn.
        struct CustomDrawRecord {
            DWORD id, reserved0, size, reserved1;
            DWORD one;
            DWORD canvas;
            DWORD state;
            LONG left, top, right, bottom;
            DWORD column;
        } record = {FQMSG_CUSTOMDRAWITEM, 0, sizeof(CustomDrawRecord), 0, 1, static_cast<DWORD>(canvas),
                    static_cast<DWORD>(state), r.left, r.top, r.right, r.bottom, static_cast<DWORD>(i)};
        static_assert(sizeof(CustomDrawRecord) == 48, "the record is twelve ints");
        if (m_sink && m_sink->DispatchToSelf(reinterpret_cast<tagBaseArg *>(&record)))
            continue;
        if (!m_text)
            continue;
        m_text->put_text(CJvBSTR(text));
        RECT textRect = {r.left + 10, r.top + 1, r.right - 4, r.bottom - 1};
        static_cast<IFqDraw *>(m_text.p)->Draw(canvas, &textRect);
        if (i != m_sortColumn || !m_arrowShown)
            continue;
        SIZE size = {0, 0};
        if (measure)
            measure->CalcSize(-1, -1, &size);
        // The arrow follows the text. In an item from 0 to 100 with a text 40 wide and a gap of 5
        // it spans 55 to 64. A text 80 wide would push it to 104, so it is pinned to 89 to 98
        // instead. In an item 8 wide the pinned left edge is -3, the arrow gets no width and is
        // not drawn.
        RECT arrow;
        arrow.left = r.left + 10 + size.cx + m_arrowGap;
        arrow.right = arrow.left + kArrowWidth;
        if (r.right < arrow.right) {
            arrow.right = r.right - 2;
            arrow.left = r.right - 11;
            if (arrow.left < r.left)
                arrow.right = arrow.left;
        }
        arrow.top = ((r.top + 1) + (r.bottom - 1) - kArrowHeight) / 2;
        arrow.bottom = arrow.top + kArrowHeight;
        IFqDraw *draw = m_ascending ? m_arrowUp : m_arrowDown;
        if (draw && arrow.right > arrow.left)
            draw->Draw(canvas, &arrow);
    }
    GdiTransCanvas(dc, &client, canvas, nullptr, 255);
    DeleteCanvas(canvas);
    ::EndPaint(m_hWnd, &ps);
}
