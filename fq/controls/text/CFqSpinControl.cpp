/*
 * Turns button presses and typed text into moves of one integer position, and shows that position
 * through the query object. Step moves by a difference, while Commit reads the text back into a
 * position; both write the text first and then fire the change event. A button press commits the
 * typed text, steps once and starts a delay timer, which hands over to a repeat timer until the
 * button is released. Losing the focus, a new base position and a new query also commit.
 */
#include "CFqSpinControl.h"

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "layout/FqLayoutTimers.h"
#include "controls/native/FqNativeChild.h"

namespace {

// The buttons' width when they cannot measure themselves.
const int kDefaultButtonWidth = 20;

// The bounds themselves do not pass: with 0 and 10, the values 1 to 9 do. Step, in contrast, can
// reach a bound.
bool StrictlyBetween(int value, int lower, int upper)
{
    return value > lower && value < upper;
}

} // namespace

CFqSpinControl::CFqSpinControl()
    : m_sinks(this),
      m_basePos(0),
      m_curPos(0),
      m_lower(kDefaultLower),
      m_upper(kDefaultUpper),
      m_repeatDirection(1)
{
    // The buttons exist from construction, so they can be configured separately from attaching. A
    // failed creation leaves a null pointer, which the rest of the class tests for.
    Util::Fq::CreateObject(IID_IFqButton, m_down);
    Util::Fq::CreateObject(IID_IFqButton, m_up);
    m_timer.Create(this, &CFqSpinControl::OnTimer);
}

CFqSpinControl::~CFqSpinControl()
{
    FqLayoutTimers().Erase(m_timer, 0);
    m_query = nullptr;
    m_timer.Clear(); // a late tick finds nothing bound
    m_up = nullptr;
    m_down = nullptr;
}

HRESULT CFqSpinControl::AttachTo(IFqElement *host, IJvData *metadata)
{
    // The base must attach first; when it fails, the buttons are neither attached nor listened to.
    HRESULT hr = CFqEdit::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    IFqFrame *self = GetSelfFrame();
    if (m_up)
        m_up->AttachTo(self, nullptr);
    if (m_down)
        m_down->AttachTo(self, nullptr);
    PlaceNativeWindow();
    // Only the press comes in as an event. The release is seen in HandleFrameMsg as a frame
    // message whose target is a button.
    m_sinks.Subscribe(m_up, FQEVT_LBUTTONDOWN, &CFqSpinControl::OnUpButtonDown);
    m_sinks.Subscribe(m_down, FQEVT_LBUTTONDOWN, &CFqSpinControl::OnDownButtonDown);
    return hr;
}

HRESULT CFqSpinControl::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqEdit::ParseAttributes(node);
    FqAttributeReader read(node);
    // Positions are checked against the bounds in force before this markup's own bounds are read.
    read.Int(L"basePos", this, &CFqSpinControl::put_basePos);
    // Step takes a difference, so a value of 10 with the position at 3 becomes a step of 7.
    read.Int(L"curPos", [&](int value) {
        if (StrictlyBetween(value, m_lower, m_upper))
            Step(value - m_curPos);
    });
    read.Int(L"lowerPos", m_lower);
    read.Int(L"upperPos", m_upper);
    atl::CComPtr<IFqSpinQuery> query;
    // The setter commits at once, so the query is read after the bounds: the position it parses is
    // clamped to the new ones.
    if (SUCCEEDED(ReadObjectAttribute(node, CJvBSTR(L"queryMethod"), query)) &&
        query)
        put_queryMethod(query);
    read.Text(L"upbuttonConfig", this, &CFqSpinControl::put_upbuttonConfig);
    read.Text(L"downbuttonConfig", this, &CFqSpinControl::put_downbuttonConfig);
    return S_OK;
}

HRESULT CFqSpinControl::CalcSize(int, int, SIZE *)
{
    return E_FAIL; // sized by its layout only
}

// Only the up button is measured, and its width serves both buttons. The default applies when
// there is no button, it cannot measure itself, or it reports less than one pixel.
int CFqSpinControl::ButtonWidth()
{
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_up);
    SIZE size = {0, 0};
    if (!measure || FAILED(measure->CalcSize(0, 0, &size)) || size.cx < 1)
        return kDefaultButtonWidth;
    return size.cx;
}

void CFqSpinControl::PlaceNativeWindow()
{
    const int width = ButtonWidth();
    const RECT client = GetClientRect();
    // Integer division gives an odd pixel to the lower button: a height of 25 makes the upper one
    // 12 high and the lower one 13.
    const int middle = client.top + (client.bottom - client.top) / 2;
    if (m_up)
        m_up->put_rect(RECT{client.right - width, client.top, client.right, middle});
    if (m_down)
        m_down->put_rect(RECT{client.right - width, middle, client.right, client.bottom});
    // The buttons are already placed by now, so they get their positions even while there is no
    // native text box.
    if (!NativeWindow().m_hWnd)
        return;
    EnsureNativeParent();
    const RECT padding = GetPaddingRect();
    const RECT margin = EditMargin();
    // The button width is added to the right inset, so the text box stops short of the buttons
    // instead of covering them.
    FqPlaceNativeChild(NativeWindow().m_hWnd, GetWindowRectInternal(),
                       RECT{padding.left + margin.left, padding.top + margin.top, padding.right + margin.right + width,
                            padding.bottom + margin.bottom});
}

bool CFqSpinControl::IsButton(IFqFrame *frame) const
{
    // Compared as objects, because an IFqFrame pointer and an IFqButton pointer to the same object
    // need not have the same value.
    return frame && ((m_up && atl::IsSameObject(frame, m_up)) || (m_down && atl::IsSameObject(frame, m_down)));
}

HRESULT CFqSpinControl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    if (record && target && atl::IsSameObject(target, GetSelfFrame())) {
        // Painting ends here and never reaches the base class. While the native box is visible it
        // draws the text itself, so nothing is painted; the size is checked before the record is
        // read as a paint record.
        if (record->dwMsgId == FQMSG_PAINT) {
            if (!IsNativeVisible() && record->dwSize >= sizeof(tagPaintArg))
                PaintStaticText(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
            return S_OK;
        }
        if (record->dwMsgId == FQMSG_FOCUSCHANGE && record->dwParam[0] == 0)
            Commit(); // leaving the box takes what was typed
    } else if (record && record->dwMsgId == FQMSG_LBUTTONUP && IsButton(target)) {
        // The message still goes on to the base class after the repeat has stopped.
        StopRepeat();
    }
    return CFqEdit::HandleFrameMsg(target, record, handled, result, continueRoute);
}

void CFqSpinControl::Show(const CJvBSTR &text)
{
    put_text(text);
}

void CFqSpinControl::FirePosChanged()
{
    // The text is read back from the control, so callers must call Show first. If no bag can be
    // created, the event is still fired, without data.
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    if (bag) {
        bag->PutInt(L"nCurPos", m_curPos);
        CJvBSTR text;
        get_text(&text);
        bag->PutString(L"bsText", text.GetString() ? text.GetString() : L"");
    }
    EventSupporter().FireEvent(FQEVT_SPINPOSCHANGED, bag);
}

void CFqSpinControl::Step(int delta)
{
    if (!m_query || delta == 0)
        return;
    // The sum is taken in 64 bits so that a large delta cannot overflow. A step past a bound is
    // refused, not shortened: at 8 with an upper bound of 10, Step(5) leaves the position at 8.
    const long long next = static_cast<long long>(m_curPos) + delta;
    if (next < m_lower || next > m_upper)
        return;
    m_curPos = static_cast<int>(next);
    CJvBSTR text;
    if (FAILED(m_query->Format(m_basePos, m_curPos, &text)))
        return;
    Show(text);
    FirePosChanged();
}

void CFqSpinControl::Commit()
{
    if (NativeWindow().m_hWnd)
        ::UpdateWindow(NativeWindow().m_hWnd);
    if (!m_query)
        return;
    CJvBSTR typed;
    get_text(&typed);
    const int before = m_curPos;
    // Starts at the current position, so a Parse that succeeds without setting it changes nothing.
    int position = m_curPos;
    CJvBSTR text;
    if (FAILED(m_query->Parse(m_basePos, m_curPos, typed, &position, &text)))
        return;
    // The text from Parse belongs to the position before clamping, so it is formatted anew. With
    // an upper bound of 100, a typed 250 becomes position 100 with the text for 100.
    if (position > m_upper || position < m_lower) {
        position = position > m_upper ? m_upper : m_lower;
        text.Empty();
        m_query->Format(m_basePos, position, &text);
    }
    m_curPos = position;
    // Shown even when the position is unchanged, so that typed text takes the query's form; the
    // event is fired only for a real change.
    Show(text);
    if (m_curPos != before)
        FirePosChanged();
}

void CFqSpinControl::StartRepeat(int direction)
{
    // Committing first makes the step count from what was typed: with 42 in the box and the
    // position still 5, a press on the up button gives 43.
    Commit();
    Step(direction);
    m_repeatDirection = direction;
    FqLayoutTimers().SetInterval(kDelayMs, m_timer, kDelayTimer);
}

void CFqSpinControl::StopRepeat()
{
    // The release may come during the delay or during the repeat, so both timers are erased.
    FqLayoutTimers().Erase(m_timer, kRepeatTimer);
    FqLayoutTimers().Erase(m_timer, kDelayTimer);
}

HRESULT CFqSpinControl::OnUpButtonDown(IJvData *)
{
    StartRepeat(1);
    return S_OK;
}

HRESULT CFqSpinControl::OnDownButtonDown(IJvData *)
{
    StartRepeat(-1);
    return S_OK;
}

void CFqSpinControl::OnTimer(UINT id)
{
    // The delay tick does not step; it removes itself and starts the repeat. A held button
    // therefore moves at once, again after about 400 + 200 ms, and then every 200 ms.
    if (id == kDelayTimer) {
        FqLayoutTimers().Erase(m_timer, kDelayTimer);
        FqLayoutTimers().SetInterval(kRepeatMs, m_timer, kRepeatTimer);
    } else if (id == kRepeatTimer) {
        Step(m_repeatDirection);
    }
}

HRESULT CFqSpinControl::put_basePos(int value)
{
    // A value on or outside the bounds is ignored, yet S_OK is returned. An accepted one has the
    // shown text parsed against the new base, which can move the position and fire the event.
    if (StrictlyBetween(value, m_lower, m_upper)) {
        m_basePos = value;
        Commit();
    }
    return S_OK;
}

HRESULT CFqSpinControl::get_basePos(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_basePos;
    return S_OK;
}

HRESULT CFqSpinControl::put_lowerPos(int value)
{
    // The current position is not moved here; the new bound takes effect at the next Step or
    // Commit.
    m_lower = value;
    return S_OK;
}

HRESULT CFqSpinControl::get_lowerPos(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_lower;
    return S_OK;
}

HRESULT CFqSpinControl::put_upperPos(int value)
{
    m_upper = value;
    return S_OK;
}

HRESULT CFqSpinControl::get_upperPos(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_upper;
    return S_OK;
}

HRESULT CFqSpinControl::put_queryMethod(IFqSpinQuery *query)
{
    // A null query is allowed: Commit then returns early and the text stays as it is.
    m_query = query;
    Commit();
    return S_OK;
}

HRESULT CFqSpinControl::get_queryMethod(IFqSpinQuery **query)
{
    if (!query)
        return E_POINTER;
    *query = nullptr;
    // Having no query is not an error, so callers must test the pointer and not just the result.
    return m_query ? m_query.CopyTo(query) : S_OK;
}

HRESULT CFqSpinControl::put_upbuttonConfig(BSTR config)
{
    if (!m_up)
        return E_FAIL;
    // A new configuration can change the measured width, which sets the size of both buttons and
    // the right edge of the text box, so everything is placed again.
    m_up->put_config(config);
    PlaceNativeWindow();
    return S_OK;
}

HRESULT CFqSpinControl::get_upbuttonConfig(BSTR *config)
{
    return m_up ? m_up->get_config(config) : E_FAIL;
}

HRESULT CFqSpinControl::put_downbuttonConfig(BSTR config)
{
    if (!m_down)
        return E_FAIL;
    m_down->put_config(config);
    PlaceNativeWindow();
    return S_OK;
}

HRESULT CFqSpinControl::get_downbuttonConfig(BSTR *config)
{
    return m_down ? m_down->get_config(config) : E_FAIL;
}
