/*
 * Funnels the reasons for a new layout into LayoutChild, the one place here that calls Arrange.
 * HandleFrameMsg sorts messages by whether they concern the panel itself or a direct child, and
 * the handlers pass them on to the frame afterwards. A request that cannot run now sets
 * m_layoutPending, and the next paint makes up for it.
 */
#include "CFqPanel.h"

#include "atl/ComPtr.h"
#include "fq/FqFrameMsg.h"

CFqPanel::CFqPanel() : m_layoutPending(false), m_inLayout(0) {}

HRESULT CFqPanel::Arrange(IFqFrame *) { return E_NOTIMPL; }

HRESULT CFqPanel::LayoutChild(IFqFrame *child)
{
    // Placing a child can raise its size change message, which leads back here; without this test
    // the passes would nest.
    if (m_inLayout || CheckLocked()) {
        m_layoutPending = true;
        return kFqLayoutDeferred;
    }
    // Cleared before the pass, so a request that arrives while Arrange runs stays pending
    // afterwards and is met at the next paint.
    m_layoutPending = false;
    m_inLayout = 1;
    // m_inLayout is already set, so a layout request raised by the panel's own resizing is
    // deferred as well.
    InvalidateAutoSize();
    UpdateAutoSize();
    HRESULT hr = Arrange(child);
    m_inLayout = 0;
    return hr;
}

HRESULT CFqPanel::DoLayout() { return LayoutChild(nullptr); }

HRESULT CFqPanel::OnChildLayoutChanged(IFqFrame *child, int reason)
{
    if (reason == 0)
        return kFqLayoutDeferred;
    LayoutChild(child);
    return S_OK;
}

HRESULT CFqPanel::RemoveChild(IFqFrame *child)
{
    HRESULT hr = CFqFrame::RemoveChild(child);
    HWND hwnd = nullptr;
    IFqFrame *self = GetSelfFrame(); // borrowed
    if (self)
        self->GetHwnd(&hwnd);
    // Without a live window the removal starts no pass here. The base result is returned whatever
    // the layout answers.
    if (hwnd && ::IsWindow(hwnd)) {
        InvalidateAutoSize();
        UpdateAutoSize();
        DoLayout();
    }
    return hr;
}

bool CFqPanel::IsPresent(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    frame->get_hidden(&hidden);
    if (!hidden)
        return true;
    BOOL whenHidden = FALSE;
    frame->GetMarkFlag(&whenHidden); // the layout-when-hidden flag
    return whenHidden != FALSE;
}

bool CFqPanel::IsDirectChild(IFqFrame *frame)
{
    return frame && m_children.Contains(frame);
}

HRESULT CFqPanel::OnPaintMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                             BOOL *continueRoute)
{
    // The pass must come before the base paints, or children could be drawn at their old places. A
    // locked panel keeps the request and paints as it is.
    if (m_layoutPending)
        DoLayout();
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqPanel::OnSizeChangeMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    InvalidateAutoSize();
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqPanel::OnChildSizeChange(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    LayoutChild(target);
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqPanel::OnChildHiddenChange(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    LayoutChild(target);
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqPanel::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                 BOOL *continueRoute)
{
    if (record) {
        IFqFrame *self = GetSelfFrame(); // borrowed
        // A null target is not the panel's own, even if there is no self frame.
        bool own = target && target == self;
        switch (record->dwMsgId) {
        case FQMSG_SIZECHANGE:
            if (own)
                return OnSizeChangeMsg(target, record, handled, result, continueRoute);
            if (IsDirectChild(target))
                return OnChildSizeChange(target, record, handled, result, continueRoute);
            break;
        case FQMSG_HIDDENCHANGE:
            if (!own && IsDirectChild(target))
                return OnChildHiddenChange(target, record, handled, result, continueRoute);
            break;
        case FQMSG_PAINT:
            if (own)
                return OnPaintMsg(target, record, handled, result, continueRoute);
            break;
        default:
            break;
        }
    }
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}
