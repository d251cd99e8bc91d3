/*
 * Shows one line of text in a popup window after a delay. Show(TRUE) only starts a timer; when it
 * fires, OnTimer measures the text, sizes the window and makes it appear, and painting then uses
 * the rectangle computed there. Text set while the tip is already visible is therefore not
 * measured until it has been hidden and shown again.
 */
#include "CFqComboBoxTip.h"

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqAnchor.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "layout/FqLayoutTimers.h"

namespace {

const UINT kTextFormat = DT_SINGLELINE | DT_NOPREFIX;
// The text sits this far from the tip's left and top edges; as much again to the right and bottom.
const POINT kTextOffset = {3, 4};
const BYTE kAlpha = 254;
const RECT kBorder = {0, 0, 2, 2};
const RECT kReference = {0, 0, 100, 100};

} // namespace

CFqComboBoxTip::CFqComboBoxTip() : m_textRect{0, 0, 0, 0}
{
    // Creating the text element can fail, so the other methods test m_text before using it.
    if (CreateFontStringElement(&m_text))
        m_text->put_format(kTextFormat);
    m_timer.Create(this, &CFqComboBoxTip::OnTimer);
}

CFqComboBoxTip::~CFqComboBoxTip()
{
    // The timer calls back into this object, so it is cleared before the members go.
    m_timer.Clear();
    m_text = nullptr;
}

HRESULT CFqComboBoxTip::AttachTo(IFqElement *host, IJvData *)
{
    HWND owner = nullptr;
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    if (hostFrame)
        hostFrame->GetHwnd(&owner);
    // Layered and transparent to the mouse: clicks reach what lies below.
    HRESULT hr = CreatePopup(owner, 0, WS_EX_LAYERED | WS_EX_TRANSPARENT, L"JvFloatingWnd", 0, 0, 0, 0, nullptr);
    if (SUCCEEDED(hr))
        FollowHost(host);
    put_ncHitTest(HTCLIENT);
    put_topmost(TRUE);
    put_fixSize(TRUE);
    put_fixPosition(TRUE);
    put_toolWindow(TRUE);
    put_border(kBorder.left, kBorder.top, kBorder.right, kBorder.bottom);
    put_colorizeBackground(FALSE);
    put_transparent(TRUE);
    put_alpha(kAlpha);
    SetBackground();
    return hr;
}

void CFqComboBoxTip::SetBackground()
{
    atl::CComPtr<IFqShape> shape;
    atl::CComPtr<IFqBrush> fill;
    if (FAILED(Util::Fq::CreateObject(IID_IFqShape, shape)) || !shape ||
        FAILED(Util::Fq::CreateObject(IID_IFqBrush, fill)) || !fill)
        return;
    shape->put_clrBorder(kOutlineColor);
    // Both ends of the gradient get the same colour, which gives an even fill.
    fill->put_clrFrom(kFillColor);
    fill->put_clrTo(kFillColor);
    shape->put_fill(fill);
    put_background(shape);
}

HRESULT CFqComboBoxTip::Uninit()
{
    // OnTimer would size and show the window, so the timer goes before the base class shuts it
    // down.
    FqLayoutTimers().Erase(m_timer, 0);
    return CFqFloatingWnd::Uninit();
}

HRESULT CFqComboBoxTip::put_text(BSTR text)
{
    if (!text || !m_text)
        return E_FAIL;
    return m_text->put_text(text);
}

HRESULT CFqComboBoxTip::Show(BOOL show)
{
    if (!show) {
        // Cancels a show still waiting, which would otherwise bring the tip up after it was
        // hidden.
        FqLayoutTimers().Erase(m_timer, kShowTimer);
        return ShowFloating(FALSE, FALSE);
    }
    HWND hwnd = nullptr;
    GetWinHwnd(&hwnd);
    if (hwnd && ::IsWindowVisible(hwnd))
        return S_OK;
    FqLayoutTimers().SetInterval(kShowDelayMs, m_timer, kShowTimer);
    return S_OK;
}

void CFqComboBoxTip::OnTimer(UINT id)
{
    if (id != kShowTimer)
        return;
    // Erased at the first tick, so one request shows the tip once.
    FqLayoutTimers().Erase(m_timer, kShowTimer);
    SIZE size = {0, 0};
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_text);
    if (measure)
        measure->CalcSize(-1, -1, &size);
    CFqAnchor anchor;
    anchor.AddAnchor(FQANCHOR_TOPLEFT, FQANCHOR_TOPLEFT, kReference, kTextOffset);
    CFqFixedSize measured(size);
    m_textRect = anchor.GetAnchorResult(&measured, nullptr);
    // The offset is added on both sides: a text of 50 by 12 gives a window of 56 by 20.
    put_size(SIZE{(m_textRect.right - m_textRect.left) + 2 * kTextOffset.x,
                  (m_textRect.bottom - m_textRect.top) + 2 * kTextOffset.y});
    ShowFloating(TRUE, FALSE);
}

HRESULT CFqComboBoxTip::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    // The size is checked before the record is read as a paint record. Painting ends here and is
    // not passed to the base class.
    if (record && target == GetSelfFrame() && record->dwMsgId == FQMSG_PAINT && record->dwSize >= sizeof(tagPaintArg)) {
        const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
        if (canvas && m_text)
            m_text->Draw(canvas, &m_textRect);
        return S_OK;
    }
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}
