// The window element's own frame messages: a frameless window with its own sizing border and
// caption dragging, size limits that keep the border outside the work area when maximised, and a
// close that listeners can cancel.
#include "CFqWin.h"

#include <cstdlib>
#include <deque>

#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqTextureRegion.h"

namespace {

// Corners reach this far along each edge beyond the border width.
constexpr int kCornerReach = 8;

// The work area and monitor rectangle of the monitor nearest to the window.
void NearestWorkArea(HWND hwnd, RECT *work, RECT *monitor)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // With no window yet, or if the query fails, the system work area is used and the monitor
    // comes back as an empty rectangle at the origin, so a caller subtracting its corner changes
    // nothing.
    HMONITOR handle = hwnd ? ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) : nullptr;
    if (handle && ::GetMonitorInfoW(handle, &info)) {
        *work = info.rcWork;
        *monitor = info.rcMonitor;
        return;
    }
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, work, 0);
    *monitor = RECT{0, 0, 0, 0};
}

// A null target, a frame that is no IFqWin and a failed query all count as not owning a window.
BOOL IsOwnWindowOf(IFqFrame *target)
{
    atl::CComPtr<IFqWin> win;
    BOOL own = FALSE;
    return target && SUCCEEDED(win.QueryFrom(target)) && win &&
           SUCCEEDED(win->IsOwnWindow(&own)) && own;
}

} // namespace

// The arguments share one coordinate space, and a border side of width zero never answers. Corners
// are tested before edges because each corner reaches along both adjoining edges; tested later,
// the edge would win there.
int CFqWin::SizingBorderCode(POINT point, const RECT &border, const RECT &window)
{
    const int dl = std::abs(point.x - window.left), dt = std::abs(point.y - window.top);
    const int dr = std::abs(window.right - point.x), db = std::abs(window.bottom - point.y);
    const int L = border.left, T = border.top, R = border.right, B = border.bottom;
    // With a border of 4 on a window at 0,0, point 10,2 is a corner: 10 is within 4 + 8 and 2 is
    // below 4. Point 300,2 fails this and ends as HTTOP.
    if (L && T && ((dl <= L && dt <= T + kCornerReach) || (dl <= L + kCornerReach && dt < T)))
        return HTTOPLEFT;
    if (R && T && ((dr <= R + kCornerReach && dt < T) || (dr <= R && dt <= T + kCornerReach)))
        return HTTOPRIGHT;
    if (L && B && ((dl <= L + kCornerReach && db <= B) || (dl <= L && db <= B + kCornerReach)))
        return HTBOTTOMLEFT;
    if (R && B && ((dr <= R + kCornerReach && db <= B) || (dr <= R && db <= B + kCornerReach)))
        return HTBOTTOMRIGHT;
    if (L && dl <= L)
        return HTLEFT;
    if (T && dt < T)
        return HTTOP;
    if (R && dr <= R)
        return HTRIGHT;
    if (B && db <= B)
        return HTBOTTOM;
    return HTNOWHERE;
}

HRESULT CFqWin::HitTestSizingBorder(POINT point, int *code)
{
    if (!code)
        return E_POINTER;
    RECT window = {0, 0, 0, 0};
    GetScreenRect(&window);
    *code = SizingBorderCode(point, m_border, window);
    return S_OK;
}

// Settles the point in order: sizing border, visible frames under it, then caption, so an
// unclaimed point drags the window. A record handled on entry skips all three, but the fixed size
// and position rules still apply to its result.
HRESULT CFqWin::OnNcHitTest(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    auto *arg = reinterpret_cast<tagNcHitTestArg *>(record);
    POINT point = {arg->x, arg->y};
    HRESULT hr = S_OK;
    if (!*handled && GetLiveHwnd()) {
        int code = HTNOWHERE;
        HitTestSizingBorder(point, &code);
        if (code != HTNOWHERE) {
            *handled = TRUE;
            *result = code;
        }
    }
    if (!*handled) {
        IFqFrame *self = GetSelfFrame();
        std::deque<IFqFrame *> frames;
        CollectFramesFromPoint(self, &point, frames);
        bool claimed = false;
        // The loop runs on after a frame has claimed the point, since each collected reference is
        // released only by being attached here; leaving early would leak the rest.
        for (IFqFrame *collected : frames) {
            atl::CComPtr<IFqFrame> frame;
            frame.Attach(collected); // the collection hands over one reference per frame
            BOOL visible = FALSE;
            // The window's own frame is skipped because its answer is the one being worked out
            // here.
            if (!claimed && frame != self && SUCCEEDED(frame->IsVisible(&visible)) && visible) {
                BOOL frameHandled = FALSE;
                LRESULT frameResult = 0;
                hr = Util::Fq::DispatchFrameMsg(frame, record, &frameHandled, &frameResult, FALSE);
                // A frame that says caption or nowhere leaves the point to the frames below it.
                if (frameHandled && frameResult != HTNOWHERE && frameResult != HTCAPTION) {
                    *handled = TRUE;
                    *result = frameResult;
                    claimed = true;
                }
            }
        }
    }
    if (!*handled) {
        *handled = TRUE;
        *result = HTCAPTION;
    }
    // A fixed-size window gives up its sizing codes: HTLEFT, for example, becomes HTCAPTION, so
    // pulling the border moves the window.
    if (m_fixSize && *result != HTCLIENT)
        *result = HTCAPTION;
    // A fixed position overrides everything above, sizing codes included, so the system begins
    // neither a move nor a size from the pointer.
    if (m_fixPosition)
        *result = HTCLIENT;
    return hr;
}

HRESULT CFqWin::OnMinMaxInfo(tagBaseArg *record)
{
    MINMAXINFO *info = reinterpret_cast<tagMinMaxInfoArg *>(record)->pInfo;
    if (!info)
        return E_FAIL;
    // -1 means no limit on that axis and leaves the value the system filled in.
    if (m_minSize.cx != -1)
        info->ptMinTrackSize.x = m_minSize.cx;
    if (m_minSize.cy != -1)
        info->ptMinTrackSize.y = m_minSize.cy;
    RECT work = {0, 0, 0, 0}, monitor = {0, 0, 0, 0};
    NearestWorkArea(GetLiveHwnd(), &work, &monitor);
    // Widening the work area by the border puts the border just outside it. With a work area of
    // 1920 by 1040 at 0,0 and a border of 4, the position becomes -4,-4 and the size 1928 by 1048.
    work.left -= m_border.left;
    work.top -= m_border.top;
    work.right += m_border.right;
    work.bottom += m_border.bottom;
    // The maximised position is relative to the monitor, not the screen: on a monitor starting at
    // x 1920, 1916 - 1920 again gives -4.
    info->ptMaxPosition = POINT{work.left - monitor.left, work.top - monitor.top};
    info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
    // The same size also caps what the user can reach by dragging the border.
    info->ptMaxTrackSize = info->ptMaxSize;
    return S_OK;
}

// 288 may be cancelled by a listener writing "bCancelClose"; only an uncancelled close ends a
// modal loop and is announced with 289.
void CFqWin::OnClose(tagBaseArg *record, BOOL *handled)
{
    auto *arg = reinterpret_cast<tagCloseArg *>(record);
    atl::CComPtr<IJvData> args;
    // If the argument object can't be created, the event still fires without it, and the decision
    // stays as the record brought it.
    if (SUCCEEDED(Util::Data::CreateJvData(&args)) && args) {
        Util::Metadata::PutBOOL(args, L"bCancelClose", static_cast<BOOL>(arg->dwCancel));
        Util::Metadata::PutBOOL(args, L"bExitProgram", static_cast<BOOL>(arg->wParam));
    }
    FireEvent(FQEVT_WINCLOSING, args);
    BOOL cancel = static_cast<BOOL>(arg->dwCancel);
    if (args)
        Util::Metadata::GetBOOL(args, L"bCancelClose", &cancel);
    // The listeners' decision goes back into the record, where the sender of the close can read
    // it.
    arg->dwCancel = cancel ? TRUE : FALSE;
    if (cancel) {
        *handled = TRUE;
        return;
    }
    // Cleared before the announcement, so listeners to the second event already find the modal
    // loop told to end.
    m_modalRunning = FALSE;
    FireEvent(FQEVT_WINCLOSE, args);
    OnWinClosed();
}

void CFqWin::OnActivate(tagBaseArg *record)
{
    const DWORD state = reinterpret_cast<tagActivateArg *>(record)->dwState;
    // The local reference keeps the focus frame alive even if a handler below changes
    // m_focusFrame.
    atl::CComPtr<IFqControl> focus = m_focusFrame;
    if (!focus)
        return;
    // Deactivation only tells the frame; m_focusFrame is kept so that the next activation can give
    // the focus back.
    if (state == WA_INACTIVE) {
        SendValueMsg(focus, FQMSG_FOCUSCHANGE, 0);
        return;
    }
    atl::CComPtr<IFqFrame> root;
    // A focus frame that no longer belongs to this window's tree is forgotten rather than focused.
    if (FAILED(focus->GetRootFrame(&root)) || root != GetSelfFrame()) {
        PutFocusFrame(nullptr);
        return;
    }
    SendValueMsg(focus, FQMSG_FOCUSCHANGE, 1);
    HWND focusHost = nullptr, ownHost = nullptr;
    focus->GetHwnd(&focusHost);
    CFqFrame::GetHwnd(&ownHost);
    // Only a focus frame hosted in a different window needs the system focus moved to it.
    if (focusHost && focusHost != ownHost)
        ::SetFocus(focusHost);
}

// The background colour under the background draw, premultiplied as the canvas takes it.
void CFqWin::FillBackgroundColor(tagBaseArg *record)
{
    // Colour 0 means no background colour. The size check must precede the cast, as a shorter
    // record has no canvas field to read.
    if (!m_backgroundColor || record->dwSize < sizeof(tagPaintArg))
        return;
    HPCANVAS canvas = reinterpret_cast<HPCANVAS>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    RECT client = GetClientRect();
    ::FillSolidRect(canvas, Util::Fq::Premultiply(m_backgroundColor), &client);
}

// Maximised, the sizing border beyond the work area is cut away; otherwise the background texture's
// opaque pixels shape the window. Without either, nothing is answered and the window has no region.
void CFqWin::OnQueryWindowRegion(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    HRGN region = nullptr;
    HWND hwnd = GetLiveHwnd();
    // Region coordinates start at the window's corner. With a border of 4 and a 1920 by 1040 work
    // area, the region runs from 4,4 to 1924,1044, matching the enlarged size given in
    // OnMinMaxInfo.
    if (hwnd && ::IsZoomed(hwnd)) {
        RECT work = {0, 0, 0, 0}, monitor = {0, 0, 0, 0};
        NearestWorkArea(hwnd, &work, &monitor);
        region = ::CreateRectRgn(m_border.left, m_border.top, m_border.left + (work.right - work.left),
                                 m_border.top + (work.bottom - work.top));
    } else if (atl::CComPtr<IFqDraw> background = m_background) {
        atl::CComPtr<IFqTexture> texture;
        if (SUCCEEDED(texture.QueryFrom(background)) && texture) {
            RECT rect = GetWindowRectInternal();
            region = Util::Fq::CreateTextureRegion(texture, rect.right - rect.left, rect.bottom - rect.top);
        }
    }
    if (!region)
        return;
    *handled = TRUE;
    *result = 0;
    // The region is handed over through the record and not deleted here.
    reinterpret_cast<tagQueryWindowRegionArg *>(record)->hrgn = region;
}

HRESULT CFqWin::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                               BOOL *continueRoute)
{
    // Messages for other frames, and calls lacking a record or result pointers, go straight to the
    // base class.
    if (!record || !handled || !result || target != GetSelfFrame())
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // Cases that return keep the message from the base class; those that break let it run as well,
    // so even a cancelled close reaches it.
    switch (record->dwMsgId) {
    case FQMSG_NCACTIVATE:
    case FQMSG_NCPAINT:
    case FQMSG_NCCALCSIZE:
        // Own windows draw no system frame and are all client area.
        if (IsOwnWindowOf(target)) {
            *handled = TRUE;
            *result = record->dwMsgId == FQMSG_NCACTIVATE ? TRUE : 0;
        }
        return S_OK;
    case FQMSG_NCHITTEST:
        return IsOwnWindowOf(target) ? OnNcHitTest(record, handled, result) : S_OK;
    case FQMSG_MINMAXINFO:
        return OnMinMaxInfo(record);
    case FQMSG_CLOSE:
        OnClose(record, handled);
        break;
    case FQMSG_ACTIVATE:
        OnActivate(record);
        break;
    // The window's shape can come from the background texture, so a new background needs a new
    // region.
    case FQMSG_BACKGROUNDCHANGE:
        return Util::Fq::UpdateWindowRegion(target);
    case FQMSG_FOCUSCHANGE:
        return S_OK;
    // The colour is filled before the base class runs, so whatever that draws lands on top.
    case FQMSG_ERASEBACKGROUND:
        FillBackgroundColor(record);
        break;
    case FQMSG_QUERYWINDOWREGION:
        OnQueryWindowRegion(record, handled, result);
        return S_OK;
    case FQMSG_INHERITEDSHOWCHANGE:
        if (HWND hwnd = GetLiveHwnd()) {
            BOOL enabled = FALSE;
            IsEnabled(&enabled);
            // The window shows only when it is enabled, not hidden itself and the inherited state
            // is on. SW_SHOWNA shows it without activating it.
            BOOL shown = enabled && !m_hidden && reinterpret_cast<tagStateChangeArg *>(record)->dwValue;
            ::ShowWindow(hwnd, shown ? SW_SHOWNA : SW_HIDE);
        }
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
