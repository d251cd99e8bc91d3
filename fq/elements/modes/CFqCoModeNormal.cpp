/*
 * Answers the painter and the input side from the frame's own state and keeps none itself, so one
 * instance can serve every frame.
 */
#include "CFqCoModeNormal.h"

#include "atl/ComPtr.h"
#include "elements/frames/FqFrameIids.h"
#include "FqWin.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoModeNormal, IFqMode);

STDMETHODIMP CFqCoModeNormal::DrawFrameOverlay(IFqFrame *, HANDLE) { return S_OK; }

STDMETHODIMP CFqCoModeNormal::IsFrameReachable(IFqFrame *frame, BOOL *reachable)
{
    if (!reachable)
        return E_FAIL;
    *reachable = FALSE;
    if (!frame)
        return S_OK;
    // The starting values describe an unreachable frame, so a getter that writes nothing cannot
    // make it reachable.
    BOOL visible = FALSE, enabled = FALSE, transparent = TRUE;
    frame->IsVisible(&visible);
    frame->IsEnabled(&enabled);
    frame->get_transparent(&transparent);
    *reachable = (visible && enabled && !transparent) ? TRUE : FALSE;
    return S_OK;
}

STDMETHODIMP CFqCoModeNormal::CanPaintFrame(IFqFrame *frame, RECT dirty, BOOL *paint, RECT *clip)
{
    if (!frame || !paint)
        return E_FAIL;
    *paint = FALSE;
    BOOL visible = FALSE;
    frame->IsVisible(&visible);
    if (!visible)
        return S_OK;
    RECT own = {0, 0, 0, 0}, r = {0, 0, 0, 0};
    frame->GetWindowRect(&own);
    BOOL any = IntersectRect(&r, &own, &dirty);
    atl::CComPtr<IFqFrame> parent;
    frame->GetParent(&parent);
    atl::CComPtr<IFqWin> win;
    win.QueryFrom(frame);
    // A window element is not cut to its parent. For other frames, horizontally, own 0 to 100,
    // dirty 50 to 200 and parent 0 to 80 leave 50 to 80.
    if (parent && !win) {
        RECT pr = {0, 0, 0, 0};
        parent->GetWindowRect(&pr);
        any = IntersectRect(&r, &r, &pr);
    }
    if (clip)
        *clip = r;
    *paint = any ? TRUE : FALSE;
    // A window element that is not owner-drawn is painted by its native window, not by the frames.
    if (win) {
        BOOL ownerDraw = FALSE;
        // Only the paint flag is withdrawn; clip keeps the rectangle. A failed query counts as not
        // owner-drawn.
        if (*paint && (FAILED(win->get_ownerDraw(&ownerDraw)) || !ownerDraw))
            *paint = FALSE;
    }
    return S_OK;
}

STDMETHODIMP CFqCoModeNormal::FilterFrameMsg(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *block)
{
    // Only the block flag is written; handled and result stay as the caller set them.
    if (block)
        *block = FALSE;
    return S_OK;
}

STDMETHODIMP CFqCoModeNormal::SetAttr(IJvData *) { return S_OK; }
