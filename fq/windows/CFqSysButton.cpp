/*
 * Builds a row of up to three buttons and turns what they report into the group's own events
 * 101-104. The constructor creates the buttons, AttachTo hangs them under this control and
 * registers one shared listener with them, and Uninit takes that listener off again. Style bits
 * and two gaps decide which buttons show and where. ArrangeButtons places them and CalcGroupSize
 * adds up the same widths and gaps, so a change to one has to be made in the other. While the
 * control is locked, arranging is only noted, and HandleFrameMsg makes up for it once the lock is
 * gone.
 */
#include "CFqSysButton.h"

#include "controls/basic/CFqButton.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqLog.h"

namespace {

const int kFreeHint = 0;

atl::CComPtr<IFqButton> NewButton()
{
    atl::CComPtr<IFqButton> button;
    if (FAILED(Util::Fq::CreateObject(IID_IFqButton, button)))
        button = nullptr;
    return button;
}

// Gives null for a null button, so callers test the result instead of the button.
atl::CComPtr<IFqEventSupporter> EventsOf(IFqButton *button)
{
    atl::CComPtr<IFqEventSupporter> events;
    if (button)
        events.QueryFrom(button);
    return events;
}

} // namespace

CFqSysButton::CFqSysButton()
    : m_style(FQSYSBTN_ALL), m_gapMinMax(0), m_gapMaxClose(0), m_showsRestore(false), m_arrangePending(false)
{
    // A button that cannot be made stays null and is left out of the row.
    m_maximize = NewButton();
    m_minimize = NewButton();
    m_close = NewButton();
    if (!m_maximize || !m_minimize || !m_close)
        LogPrintf(JV_LOG_HERE, 2, L"Assert", L"%s", L"system buttons: a button could not be created");
    // The sink has to exist before AttachTo, which hands it to each button that was made.
    m_listener.Create(this)->Bind(&CFqSysButton::OnButtonEvent);
}

// The sink is dropped first, then the buttons in the reverse of the order they were made in.
CFqSysButton::~CFqSysButton()
{
    m_listener.Reset();
    m_close = nullptr;
    m_minimize = nullptr;
    m_maximize = nullptr;
}

HRESULT CFqSysButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    // The base attaches first because the buttons take this control's own element as their host;
    // if it fails, no button is attached.
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    IFqElement *self = GetSelfElement();
    // Maximise is heard through its face change, since the face tells maximise from restore in
    // OnButtonEvent. The other two have one meaning each, so the plain command is enough.
    struct Child {
        IFqButton *button;
        LPCWSTR name;
        int eventId;
    } children[] = {{m_maximize, L"maximizebutton", FQEVT_BUTTON_FACECHANGE},
                    {m_minimize, L"minimizebutton", FQEVT_COMMAND},
                    {m_close, L"closebutton", FQEVT_COMMAND}};
    for (Child &c : children) {
        if (!c.button)
            continue;
        c.button->AttachTo(self, nullptr);
        CJvBSTR name(c.name);
        c.button->put_name(name);
        if (atl::CComPtr<IFqEventSupporter> events = EventsOf(c.button))
            events->AddEventListener(c.eventId, m_listener.Get());
        c.button->put_tabStop(FALSE);
    }
    put_autoWidth(TRUE);
    put_autoHeight(TRUE);
    InvalidateAutoSize();
    ArrangeButtons();
    Invalidate(nullptr);
    return S_OK;
}

// Unhooks the listener from the buttons before the base class tears the control down.
HRESULT CFqSysButton::Uninit()
{
    for (IFqButton *button : {m_maximize.p, m_minimize.p, m_close.p})
        if (atl::CComPtr<IFqEventSupporter> events = EventsOf(button))
            events->DelAllEventListener(m_listener.Get());
    return CFqControl::Uninit();
}

HRESULT CFqSysButton::ParseAttributes(IJvData *node)
{
    CFqControl::ParseAttributes(node);
    if (!node)
        return S_FALSE;
    FqAttributeReader read(node);
    read.Enum(L"style", [this](int v) { put_style(v); });
    struct ConfigAttr {
        LPCWSTR attribute;
        IFqButton *button; // borrowed: the member holds it
    } configs[] = {{L"maximizeConfig", m_maximize}, {L"minimizeConfig", m_minimize}, {L"closeConfig", m_close}};
    for (const ConfigAttr &c : configs)
        read.Text(c.attribute, c.button, &IFqButton::put_config);
    read.Int(L"gapMinMax", [this](int v) { put_gapMinMax(v); });
    read.Int(L"gapMaxClose", [this](int v) { put_gapMaxClose(v); });
    return S_OK;
}

HRESULT CFqSysButton::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                     BOOL *continueRoute)
{
    // Only messages aimed at the group's own frame matter here; those of other frames go straight
    // to the base.
    if (record && atl::IsSameObject(target, GetSelfFrame())) {
        switch (record->dwMsgId) {
        case FQMSG_LOCK:
            // The message alone does not say that the lock is gone, so the state is asked again.
            // The flag is cleared first because ArrangeButtons sets it anew if it has to wait once
            // more.
            if (m_arrangePending && !CheckLocked()) {
                m_arrangePending = false;
                ArrangeButtons();
            }
            break;
        case FQMSG_SIZECHANGE:
        case FQMSG_LOCATIONCHANGE: {
            // The base handles the change first, so the button places set afterwards are the ones
            // that stay.
            HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
            ArrangeButtons();
            (void)hr;
            return S_OK;
        }
        default:
            break;
        }
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

// The sender, not the event id, decides which command goes out. For maximise, a non-zero nFace
// fires 102 and zero fires 104; without a readable nFace nothing is fired.
HRESULT CFqSysButton::OnButtonEvent(int, IFqEventSupporter *sender, IJvData *args)
{
    if (atl::IsSameObject(sender, m_minimize)) {
        FireEvent(FQEVT_SYSBUTTON_MINIMIZE, nullptr);
    } else if (atl::IsSameObject(sender, m_maximize)) {
        int face = 0;
        if (args && SUCCEEDED(Util::Metadata::Get(args, L"nFace", &face)))
            FireEvent(face ? FQEVT_SYSBUTTON_MAXIMIZE : FQEVT_SYSBUTTON_RESTORE, nullptr);
    } else if (atl::IsSameObject(sender, m_close)) {
        FireEvent(FQEVT_SYSBUTTON_CLOSE, nullptr);
    }
    return S_OK;
}

int CFqSysButton::MinMaxGap() const
{
    return (m_style & FQSYSBTN_MINIMIZE) && (m_style & FQSYSBTN_MAXIMIZE) ? m_gapMinMax : 0;
}

// Uses the same gap after minimise when maximise is not shown. Style 7, 6 or 5 gives
// m_gapMaxClose; style 4, close alone, gives 0, so the row starts without an empty strip.
int CFqSysButton::CloseGap() const
{
    if (!(m_style & FQSYSBTN_CLOSE))
        return 0;
    bool afterMax = (m_style & FQSYSBTN_MAXIMIZE) != 0;
    bool afterMinOnly = (m_style & FQSYSBTN_MINIMIZE) && !afterMax;
    return afterMax || afterMinOnly ? m_gapMaxClose : 0;
}

// A missing button, or one that cannot be measured, counts as 0 x 0.
SIZE CFqSysButton::Measure(IFqButton *button, int widthHint, int heightHint)
{
    SIZE size = {0, 0};
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (button &&
        SUCCEEDED(measure.QueryFrom(button)) && measure)
        measure->CalcSize(widthHint, heightHint, &size);
    return size;
}

// Walks the row from left to right with x as the running edge. With widths 30, 30 and 40,
// gapMinMax 2 and gapMaxClose 4, minimise spans 0-30, maximise 32-62 and close 66-106. A button
// outside the style is hidden and takes no width.
void CFqSysButton::ArrangeButtons()
{
    if (CheckLocked()) {
        m_arrangePending = true;
        return;
    }
    int x = 0;
    struct Slot {
        IFqButton *button;
        int bit;
        int gapBefore;
    } slots[] = {{m_minimize, FQSYSBTN_MINIMIZE, 0},
                 {m_maximize, FQSYSBTN_MAXIMIZE, MinMaxGap()},
                 {m_close, FQSYSBTN_CLOSE, CloseGap()}};
    for (const Slot &s : slots) {
        if (!s.button)
            continue;
        if (!(m_style & s.bit)) {
            s.button->put_hidden(TRUE);
            continue;
        }
        s.button->put_hidden(FALSE);
        // A size still pending would re-place the button by its anchor once it settles.
        s.button->UpdateAutoSize();
        SIZE size = Measure(s.button, kFreeHint, kFreeHint);
        x += s.gapBefore;
        // The whole rectangle, not only the place: a location equal to the stored one is not applied
        // again, even when a layout of the parent moved the button meanwhile.
        s.button->put_rect(RECT{x, 0, x + size.cx, size.cy});
        x += size.cx;
    }
}

// Adds the widths first and the gaps once at the end: 30 + 30 + 40 + 2 + 4 = 106, the right edge
// ArrangeButtons reaches with the same numbers.
HRESULT CFqSysButton::CalcGroupSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_POINTER;
    SIZE total = {0, 0};
    struct Slot {
        IFqButton *button;
        int bit;
    } slots[] = {{m_minimize, FQSYSBTN_MINIMIZE}, {m_maximize, FQSYSBTN_MAXIMIZE}, {m_close, FQSYSBTN_CLOSE}};
    for (const Slot &s : slots) {
        if (!s.button || !(m_style & s.bit))
            continue;
        SIZE one = Measure(s.button, widthHint, heightHint);
        total.cx += one.cx;
        total.cy = one.cy; // the last shown button's height
    }
    total.cx += MinMaxGap() + CloseGap();
    *size = total;
    return S_OK;
}

// m_showsRestore remembers which of the two Show methods took effect last, so repeated calls do
// not set the face again. It is kept even when there is no maximise button.
HRESULT CFqSysButton::ShowRestored()
{
    if (m_showsRestore) {
        if (m_maximize)
            m_maximize->put_face(0);
        m_showsRestore = false;
    }
    return S_OK;
}

HRESULT CFqSysButton::ShowMaximized()
{
    if (!m_showsRestore) {
        if (m_maximize)
            m_maximize->put_face(1);
        m_showsRestore = true;
    }
    return S_OK;
}

// The style changes both the group's width and the set of visible buttons, so the size is
// invalidated as well as the row rearranged.
HRESULT CFqSysButton::put_style(int style)
{
    m_style = style;
    InvalidateAutoSize();
    ArrangeButtons();
    return S_OK;
}

// Without the button the name is dropped and the call still succeeds; the other two config setters
// do the same.
HRESULT CFqSysButton::put_maximizeConfig(BSTR name)
{
    return m_maximize ? m_maximize->put_config(name) : S_OK;
}

HRESULT CFqSysButton::put_minimizeConfig(BSTR name)
{
    return m_minimize ? m_minimize->put_config(name) : S_OK;
}

HRESULT CFqSysButton::put_closeConfig(BSTR name)
{
    return m_close ? m_close->put_config(name) : S_OK;
}

HRESULT CFqSysButton::put_gapMinMax(int gap)
{
    m_gapMinMax = gap;
    ArrangeButtons();
    return S_OK;
}

HRESULT CFqSysButton::put_gapMaxClose(int gap)
{
    m_gapMaxClose = gap;
    ArrangeButtons();
    return S_OK;
}
