/*
 * Runs a tree of frames in an editing mode: it holds back most frame messages, decides whether and
 * where a frame paints, and draws outlines over it. FilterFrameMsg remembers the frame under the
 * mouse in m_hot, and PlanOverlay later compares frames with it to choose the outline colour.
 * PlanOverlay only works out the lines; DrawFrameOverlay draws them. The flags set by SetAttr
 * steer both painting and overlay.
 */
#include "CFqCoModeEdit.h"

#include <utility>

#include "atl/ComPtr.h"
#include "FqDraw.h"
#include "elements/frames/CFqFrame.h"
#include "elements/frames/FqFrameIids.h"
#include "FqGridPanel.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqComClass.h"
#include "elements/frames/FqFrameChildren.h"

FQ_COM_CLASS(CFqCoModeEdit, IFqMode);

CFqCoModeEdit::CFqCoModeEdit() : m_showRedLine(TRUE), m_showHideFrame(TRUE), m_showExtPart(TRUE) {}

void CFqCoModeEdit::FinalRelease()
{
    m_hot = nullptr;
}

STDMETHODIMP CFqCoModeEdit::IsFrameReachable(IFqFrame *frame, BOOL *reachable)
{
    if (!reachable)
        return E_FAIL;
    *reachable = FqFrameEditVisible(frame);
    return S_OK;
}

STDMETHODIMP CFqCoModeEdit::FilterFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                           BOOL *block)
{
    // Blocking is the default: a message reaches the frame only if a case below clears take, so a
    // newly added message id is held back until it is listed.
    BOOL take = TRUE;
    switch (record ? record->dwMsgId : 0) {
    case FQMSG_MOUSEENTER:
        m_hot = target;
        if (target)
            target->Invalidate(nullptr);
        break;
    case FQMSG_MOUSELEAVE:
        if (m_hot) {
            // Moved to a local first: m_hot is already empty while Invalidate runs, and the local
            // keeps the frame alive for the call.
            atl::CComPtr<IFqFrame> former = std::move(m_hot);
            former->Invalidate(nullptr);
        }
        break;
    // The whole frame answers as client area, so no part of it acts as a caption or a sizing
    // border.
    case FQMSG_NCHITTEST:
        if (handled)
            *handled = TRUE;
        if (result)
            *result = HTCLIENT;
        break;
    // These go through to the frame, which must still paint itself and follow changes of its
    // parent, size and place while it is edited.
    case FQMSG_PAINT:
    case FQMSG_ERASEBACKGROUND:
    case FQMSG_PAINTOVER:
    case FQMSG_PARENTCHANGE:
    case FQMSG_LOCK:
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
        take = FALSE;
        break;
    default:
        break;
    }
    if (block)
        *block = take;
    return S_OK;
}

void CFqCoModeEdit::ShowChildWindows(IFqFrame *frame, BOOL show)
{
    HWND own = nullptr, container = nullptr;
    frame->GetHwnd2(&own);
    frame->GetHwnd(&container);
    // Only a frame with a window apart from its container's is shown or hidden itself. Once shown,
    // the walk stops there; a frame that was hidden, or has no window of its own, passes the
    // request on to its children, each judged by its own visibility. SW_SHOWNA shows the window
    // without activating it.
    if (own && own != container) {
        BOOL visible = show && FqFrameEditVisible(frame);
        ::ShowWindow(own, visible ? SW_SHOWNA : SW_HIDE);
        if (visible)
            return;
    }
    FqForEachChild(frame, [this, show](IFqFrame *child) { ShowChildWindows(child, show); });
}

STDMETHODIMP CFqCoModeEdit::CanPaintFrame(IFqFrame *frame, RECT dirty, BOOL *paint, RECT *clip)
{
    if (!frame)
        return S_FALSE;
    if (paint)
        *paint = TRUE;
    if (clip)
        *clip = dirty;
    // Not painting a frame does not remove real windows from the screen, so those beneath it are
    // hidden explicitly.
    if (!FqFrameOwnEditVisible(frame)) {
        ShowChildWindows(frame, FALSE);
        if (paint)
            *paint = FALSE;
        return S_OK;
    }
    if (!m_showExtPart && clip) {
        RECT own = {0, 0, 0, 0};
        frame->GetWindowRect(&own);
        // Clips to the frame, the dirty area and the parent together. Horizontally, a frame of 0
        // to 100, a dirty area of 50 to 200 and a parent of 0 to 80 leave 50 to 80. With no
        // overlap IntersectRect sets an empty rectangle.
        IntersectRect(clip, &own, &dirty);
        atl::CComPtr<IFqFrame> parent;
        frame->GetParent(&parent);
        if (parent) {
            RECT pr = {0, 0, 0, 0};
            parent->GetWindowRect(&pr);
            IntersectRect(clip, clip, &pr);
        }
    }
    if (!paint || *paint)
        ShowChildWindows(frame, TRUE);
    return S_OK;
}

void CFqCoModeEdit::AddGridLines(IFqFrame *frame, const RECT &client, int penStyle, std::vector<FqOverlayLine> &lines)
{
    atl::CComPtr<IFqGridPanel> grid;
    if (FAILED(grid.QueryFrom(frame)) || !grid)
        return;
    int rows = 0, columns = 0;
    grid->GetRowCount(&rows);
    grid->GetColumnCount(&columns);
    // The cells start where the grid places its children: the client area's top-left corner.
    LONG y = client.top;
    for (int r = 0; r < rows; ++r) {
        LONG x = client.left;
        LONG rowHeight = 0;
        for (int c = 0; c < columns; ++c) {
            SIZE cell = {0, 0};
            // A cell whose size cannot be read counts as 0 by 0: it adds no line and does not
            // shift the next column.
            if (FAILED(grid->GetCellSize(r, c, &cell)))
                cell = {0, 0};
            RECT rect = {x, y, x + cell.cx, y + cell.cy};
            RECT shown = {0, 0, 0, 0};
            // Cells are cut to the client area, and those wholly outside are left out. With left 0
            // and widths 100 and 50, the cells start at x 0 and 100.
            if (IntersectRect(&shown, &rect, &client))
                lines.push_back({shown, 0xFF00FF00, penStyle});
            x += cell.cx;
            rowHeight = cell.cy;
        }
        y += rowHeight;
    }
}

std::vector<FqOverlayLine> CFqCoModeEdit::PlanOverlay(IFqFrame *frame)
{
    std::vector<FqOverlayLine> lines;
    if (!frame)
        return lines;
    RECT client = {0, 0, 0, 0};
    frame->get_clientRect(&client);
    BOOL visible = FALSE;
    frame->IsVisible(&visible);
    if (!FqFrameOwnEditVisible(frame))
        return lines;
    int style = PS_SOLID;
    // The frame is shown for editing but is not visible itself: it gets a dotted style, or no
    // lines at all when hidden frames are switched off.
    if (!visible) {
        if (!m_showHideFrame)
            return lines;
        style = PS_DOT;
    }
    // Grid cells go in before the outline, so the frame's own outline is drawn over them.
    AddGridLines(frame, client, style, lines);
    DWORD colour = frame == m_hot ? 0xFFFF0000 : 0xFF800000;
    // With m_showRedLine off, a visible frame loses its outline but keeps its grid lines, while a
    // hidden one is still outlined.
    if (m_showRedLine || (!visible && m_showHideFrame))
        lines.push_back({client, colour, style});
    return lines;
}

STDMETHODIMP CFqCoModeEdit::DrawFrameOverlay(IFqFrame *frame, HANDLE canvas)
{
    std::vector<FqOverlayLine> lines = PlanOverlay(frame);
    if (lines.empty() || !canvas)
        return S_OK;
    atl::CComPtr<IFqShape> shape;
    // The overlay is an extra: if no shape can be made, the call still answers S_OK and draws
    // nothing.
    if (FAILED(Util::Fq::CreateObject(IID_IFqShape, shape)) || !shape)
        return S_OK;
    shape->put_shape(0);
    // The gaps of a dotted outline must show the frame, not the device context's background colour.
    HDC dc = GetCanvasHandle(reinterpret_cast<HPCANVAS>(canvas));
    // SetBkMode answers the previous mode, or 0 on failure, so 0 below means there is nothing to
    // restore.
    int oldMode = dc ? SetBkMode(dc, TRANSPARENT) : 0;
    // One shape draws every line. A plan uses a single pen style throughout, so a dotted style set
    // on the shape cannot carry over to a solid line.
    for (const FqOverlayLine &line : lines) {
        // A solid line keeps the shape's own pen style.
        if (line.penStyle != PS_SOLID)
            shape->put_borderStyle(line.penStyle);
        shape->put_clrBorder(line.argb);
        shape->Draw(reinterpret_cast<UINT_PTR>(canvas), &line.rect);
    }
    if (oldMode)
        SetBkMode(dc, oldMode);
    return S_OK;
}

STDMETHODIMP CFqCoModeEdit::SetAttr(IJvData *attrs)
{
    if (!attrs)
        return S_FALSE;
    int value = 0;
    // A flag changes only when its read succeeds, so an attribute that is left out keeps the
    // earlier setting, TRUE from the constructor at first.
    if (SUCCEEDED(attrs->GetInt(L"bShowExtPart", &value)))
        m_showExtPart = value;
    if (SUCCEEDED(attrs->GetInt(L"bShowHideFrame", &value)))
        m_showHideFrame = value;
    if (SUCCEEDED(attrs->GetInt(L"bShowRedLine", &value)))
        m_showRedLine = value;
    return S_OK;
}
