/*
 * Keeps an integer value and a thumb child in step. Setting the value moves the thumb, while
 * dragging it or pressing the track goes the other way: the thumb's left edge is turned back into
 * the value. Both conversions work over the client width less the thumb width, which
 * put_dragBackground measures. Input from the user fires the slider event; put_value itself fires
 * none. The foreground has its own value, which only decides how much of the foreground draw is
 * painted.
 */
#include "CFqSlider.h"

#include <algorithm>

#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqDrawSupport.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"

namespace {

const int kDefaultMax = 100;
const int kHitClient = 1;
const int kMeasureHint = 9;
const int kDefaultThumbWidth = 9;
const int kSmallStepParts = 20;
const int kLargeStepParts = 6;
const int kMinStep = 1;

} // namespace

// The thumb width stays 0 until put_dragBackground measures one.
CFqSlider::CFqSlider()
    : m_min(0), m_max(kDefaultMax), m_value(0), m_foregroundValue(0), m_thumbWidth(0), m_foregroundRect{0, 0, 0, 0}
{
}

CFqSlider::~CFqSlider()
{
    m_thumb = nullptr;
    m_foreground = nullptr;
}

HRESULT CFqSlider::AttachTo(IFqElement *host, IJvData *metadata)
{
    // Created only when absent, so a second attach reuses the thumb. The result is not checked;
    // the null test below covers a failed creation.
    if (!m_thumb)
        Util::Fq::CreateObject(IID_IFqSliderDrag, m_thumb);
    if (m_thumb) {
        m_thumb->AttachTo(GetSelfElement(), nullptr);
        m_thumb->put_dragMove(TRUE);
    }
    put_ncHitTest(kHitClient);
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // The key handling needs the focus, and the tab stop lets the keyboard bring it here. The
    // caller still gets the base's result, not this one.
    put_tabStop(TRUE);
    return hr;
}

HRESULT CFqSlider::Uninit()
{
    // From here on the null tests turn thumb operations into no-ops, and a later AttachTo creates
    // a new thumb.
    m_thumb = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqSlider::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Goes through the setter because the draw belongs to the thumb and its width must be
    // measured; the foreground below needs neither and is stored directly.
    read.Draw(L"dragBackground", [this](IFqDraw *draw) { put_dragBackground(draw); });
    read.Draw(L"foreground", m_foreground);
    return S_OK;
}

HRESULT CFqSlider::put_toolTip(BSTR text)
{
    HRESULT hr = CFqControl::put_toolTip(text);
    // The thumb is a control of its own lying over the track, so it is given the same text.
    if (m_thumb)
        m_thumb->put_toolTip(text);
    return hr;
}

HRESULT CFqSlider::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    atl::CComPtr<IFqDraw> background;
    if (FAILED(get_background(&background)))
        return E_FAIL;
    return CalcSizeOfPart(background, widthHint, heightHint, size);
}

int CFqSlider::Clamp(int value) const
{
    // The upper bound is applied last: for a minimum of 10 and a maximum of 5, a value of 7
    // becomes 10 and then 5.
    value = std::max(value, m_min);
    return std::min(value, m_max);
}

int CFqSlider::ValueAt(int left)
{
    RECT client = GetClientRect();
    const int room = (client.right - client.left) - m_thumbWidth;
    if (room <= 0)
        return m_min; // no room to move: the thumb stands at the start
    // With a range of 0 to 100, a client width of 209 and a thumb of 9, the room is 200 and a left
    // edge of 50 gives 25. Multiplying before dividing keeps the fraction until the end, where it
    // is cut off: 51 also gives 25.
    return m_min + (m_max - m_min) * (left - client.left) / room;
}

int CFqSlider::LeftFor(int value)
{
    RECT client = GetClientRect();
    const int room = (client.right - client.left) - m_thumbWidth;
    if (room <= 0 || m_max == m_min)
        return 0;
    // The inverse of ValueAt, but a round trip can lose a step because both cut off fractions.
    // With a room of 50 and a range of 0 to 100, value 25 gives left 12, which ValueAt reads as
    // 24.
    return room * (value - m_min) / (m_max - m_min);
}

void CFqSlider::PlaceThumb(int left)
{
    if (!m_thumb)
        return;
    RECT client = GetClientRect();
    m_thumb->put_rect(RECT{left, 0, left + m_thumbWidth, client.bottom - client.top});
}

HRESULT CFqSlider::put_value(int value)
{
    value = Clamp(value);
    // An empty range fails before anything is stored, so the old value and the thumb's place stay.
    if (m_min == m_max)
        return E_FAIL;
    m_value = value;
    PlaceThumb(LeftFor(value));
    return S_OK;
}

HRESULT CFqSlider::get_value(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_value;
    return S_OK;
}

HRESULT CFqSlider::put_foregroundValue(int value)
{
    value = Clamp(value);
    if (m_min == m_max)
        return E_FAIL;
    m_foregroundValue = value;
    RECT client = GetClientRect();
    m_foregroundRect = client;
    // Scaled over the full client width, not over the thumb's room as in LeftFor: width 200, range
    // 0 to 100 and value 30 end the foreground at 60. The test above keeps the divisor from being
    // 0.
    m_foregroundRect.right = (client.right - client.left) * (value - m_min) / (m_max - m_min);
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqSlider::get_foregroundValue(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_foregroundValue;
    return S_OK;
}

HRESULT CFqSlider::put_range(int rangeMin, int rangeMax)
{
    // The new bounds act from the next put or conversion on; stored values are not clamped again
    // here and the thumb is not moved.
    m_min = rangeMin;
    m_max = rangeMax;
    return S_OK;
}

HRESULT CFqSlider::get_range(int *rangeMin, int *rangeMax)
{
    if (!rangeMin || !rangeMax)
        return E_POINTER;
    *rangeMin = m_min;
    *rangeMax = m_max;
    return S_OK;
}

HRESULT CFqSlider::get_foreground(IFqDraw **draw)
{
    if (!draw)
        return E_POINTER;
    *draw = nullptr;
    // Having no foreground is not an error: the caller gets S_OK and a null draw.
    return m_foreground ? m_foreground.CopyTo(draw) : S_OK;
}

HRESULT CFqSlider::put_foreground(IFqDraw *draw)
{
    m_foreground = draw;
    return S_OK;
}

HRESULT CFqSlider::get_dragBackground(IFqDraw **draw)
{
    if (!m_thumb)
        return E_FAIL;
    m_thumb->get_background(draw);
    return S_OK;
}

HRESULT CFqSlider::put_dragBackground(IFqDraw *draw)
{
    if (m_thumb)
        m_thumb->put_background(draw);
    SIZE measured = MeasurePart(draw, kMeasureHint, kMeasureHint);
    // A draw that measures no positive width falls back to 9, so the thumb has a width after this
    // call.
    m_thumbWidth = measured.cx > 0 ? measured.cx : kDefaultThumbWidth;
    PlaceThumb(0);
    return S_OK;
}

HRESULT CFqSlider::put_dragVisible(BOOL visible)
{
    if (m_thumb)
        m_thumb->put_hidden(!visible);
    return S_OK;
}

bool CFqSlider::OnKeyDown(DWORD key)
{
    const int span = m_max - m_min;
    // A span of 100 gives steps of 5 and 16. A span of 10 would give 0 for the small step, so the
    // floor of 1 keeps the keys working on short ranges.
    const int small = std::max(span / kSmallStepParts, kMinStep);
    const int large = std::max(span / kLargeStepParts, kMinStep);
    const int before = m_value;
    switch (key) {
    case VK_LEFT:
    case VK_DOWN:
        put_value(m_value - small);
        break;
    case VK_RIGHT:
    case VK_UP:
        put_value(m_value + small);
        break;
    // Page up lowers the value and page down raises it, the reverse of the up and down arrows.
    case VK_PRIOR:
        put_value(m_value - large);
        break;
    case VK_NEXT:
        put_value(m_value + large);
        break;
    case VK_HOME:
        put_value(m_min);
        break;
    case VK_END:
        put_value(m_max);
        break;
    default:
        return false;
    }
    // put_value clamps, so a key pressed at the end of the range changes nothing and fires no
    // event. It still counts as the slider's own key.
    if (m_value != before)
        FireEvent(FQEVT_SLIDERCHANGED, nullptr);
    return true;
}

void CFqSlider::OnPaintMsg(tagBaseArg *record)
{
    if (!m_foreground || IsRectEmpty(&m_foregroundRect) || record->dwSize < sizeof(tagPaintArg))
        return;
    HANDLE canvas = reinterpret_cast<const tagPaintArg *>(record)->hCanvas;
    if (!canvas)
        return;
    RECT client = GetClientRect();
    // The draw gets the whole client rectangle and the clip cuts it off at the foreground value,
    // so a larger value uncovers more of the picture instead of stretching it.
    CFqDCClipGuard clip(GetCanvasHandle(reinterpret_cast<HPCANVAS>(canvas)), m_foregroundRect);
    m_foreground->Draw(reinterpret_cast<UINT_PTR>(canvas), &client);
}

HRESULT CFqSlider::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    if (!record || !target)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    if (record->dwMsgId == FQMSG_TRACKMOVE && m_thumb && atl::IsSameObject(target, m_thumb)) {
        RECT thumb = {};
        m_thumb->get_rect(&thumb);
        // The value is stored directly. Going through put_value would move the thumb to the
        // rounded place of that value in the middle of the drag.
        m_value = ValueAt(thumb.left);
        FireEvent(FQEVT_SLIDERCHANGED, nullptr);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    // The cases below are for the slider's own frame; messages aimed at another frame, the thumb's
    // included, go to the base.
    if (!atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_LBUTTONDOWN: {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        POINT point = {mouse->x, mouse->y};
        Util::Fq::ScreenPoint2ClientPoint(GetSelfFrame(), point);
        RECT client = GetClientRect();
        const int width = client.right - client.left;
        // Centres the thumb on the press and keeps it inside the track. With a width of 209 and a
        // thumb of 9, a press at 100 gives left 96; a press at 207 gives 203 to 212, which is
        // pushed back to 200 to 209 and reads as the maximum.
        int left = std::max(static_cast<int>(point.x) - m_thumbWidth / 2, 0);
        int right = left + m_thumbWidth;
        if (right > width) {
            right = width;
            left = right - m_thumbWidth;
        }
        if (m_thumb)
            m_thumb->put_rect(RECT{left, 0, right, client.bottom - client.top});
        m_value = ValueAt(left);
        FireEvent(FQEVT_SLIDERCHANGED, nullptr);
        return 0;
    }
    case FQMSG_KEYDOWN:
        // The slider's own keys stay with it: an arrow must not move the focus on as well.
        if (OnKeyDown(reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey) && handled)
            *handled = TRUE;
        return 0;
    case FQMSG_PAINT:
        OnPaintMsg(record);
        return 0;
    case FQMSG_SIZECHANGE:
        PlaceThumb(0);
        return 0;
    default:
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
}
