/*
 * Answers questions about frames with plain rules: nothing is drawn on top, no message is blocked,
 * and painting is limited to the part of the dirty area that the frame covers. The methods keep
 * nothing between calls, so each answer depends only on the frame and arguments passed in.
 */
#include "CFqCoModeNormal.h"

#include "FqFrameIids.h"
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
    // The starting values are the refusing ones, so a getter that fails without writing leaves the
    // frame unreachable.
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
    IFqFrame *parent = nullptr;
    frame->GetParent(&parent);
    IUnknown *win = nullptr;
    bool isWindow = SUCCEEDED(frame->QueryInterface(kIidFqWin, reinterpret_cast<void **>(&win))) && win;
    if (win)
        win->Release();
    // Other frames are also cut to their parent: own (10, 10, 110, 110) and dirty (0, 0, 50, 200)
    // give (10, 10, 50, 110), which a parent of (0, 0, 40, 100) trims to (10, 10, 40, 100).
    if (parent && !isWindow) {
        RECT pr = {0, 0, 0, 0};
        parent->GetWindowRect(&pr);
        any = IntersectRect(&r, &r, &pr);
    }
    if (parent)
        parent->Release();
    if (clip)
        *clip = r;
    // A window element paints itself only when it is owner-drawn; the window family decides that in
    // its own override of this answer.
    *paint = any ? TRUE : FALSE;
    return S_OK;
}

STDMETHODIMP CFqCoModeNormal::FilterFrameMsg(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *block)
{
    if (block)
        *block = FALSE;
    return S_OK;
}

STDMETHODIMP CFqCoModeNormal::SetAttr(IJvData *) { return S_OK; }
