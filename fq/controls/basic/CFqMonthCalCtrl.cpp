/*
 * Combines a read-only text box, a button and a floating calendar view into one date control.
 * AttachTo creates and wires the three parts; the button's events open or close the view, and a
 * picked day returns through OnDateSelected into put_date, which updates the text, the stored date
 * and the view. Most calendar properties are passed straight to the view. Closing by a second
 * press on the button depends on the order hide, press, click, which two flags carry from handler
 * to handler.
 */
#include "CFqMonthCalCtrl.h"

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "FqCalendar.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"

namespace {

const wchar_t kEditConfig[] = L"edit";
const wchar_t kButtonConfig[] = L"button_Calendar";
const wchar_t kButtonCursor[] = L"hand";

// Where the view opens (dropViewDirection); any other value opens it below and keeps it on the screen.
enum DropDirection {
    // FromLeft lines up the left edges of view and control, ToRight their right edges.
    kAboveFromLeft = 1,
    kAboveToRight = 2,
    kBelowFromLeft = 3,
    kBelowToRight = 4,
};

} // namespace

CFqMonthCalCtrl::CFqMonthCalCtrl()
    : m_year(0), m_month(0), m_day(0), m_showEditor(1), m_direction(0), m_hiddenByPress(false),
      m_openAtPress(false), m_sinks(this)
{
}

CFqMonthCalCtrl::~CFqMonthCalCtrl()
{
    m_dropView = nullptr;
    m_button = nullptr;
    m_edit = nullptr;
}

HRESULT CFqMonthCalCtrl::AttachTo(IFqElement *host, IJvData *metadata)
{
    // The parts are created before the base class attaches, so code it calls back into, such as
    // the layout, can already find them.
    Util::Fq::CreateObject(IID_IFqEdit, m_edit);
    Util::Fq::CreateObject(IID_IFqButton, m_button);
    Util::Fq::CreateObject(IID_IFqDropView, m_dropView);
    const HRESULT attached = CFqControl::AttachTo(host, metadata);
    // The button and the view are required; the text box is optional, and later code checks for
    // it.
    if (!m_button || !m_dropView || FAILED(attached))
        return E_FAIL;

    IFqFrame *self = GetSelfFrame();
    if (m_edit) {
        m_edit->AttachTo(self, nullptr);
        m_edit->put_config(CJvBSTR(kEditConfig));
        m_edit->put_readOnly(TRUE);
        // A showEditor value set before the text box existed was only stored, so it is applied
        // here.
        if (!m_showEditor)
            m_edit->put_hidden(TRUE);
    }
    SYSTEMTIME now = {};
    ::GetSystemTime(&now);
    // Going through put_date sets the text, the stored date and the view together.
    put_date(now.wYear, now.wMonth, now.wDay);
    m_button->AttachTo(self, nullptr);
    m_button->put_config(CJvBSTR(kButtonConfig));
    m_button->put_cursor(CJvBSTR(kButtonCursor));
    m_dropView->AttachTo(self, nullptr);
    // The view takes its minimum size before size and position are fixed, so DropPosition later
    // works with a settled size.
    int width = 0, height = 0;
    if (SUCCEEDED(m_dropView->get_minSize(&width, &height)))
        m_dropView->put_size(SIZE{width, height});
    m_dropView->put_fixPosition(TRUE);
    m_dropView->put_fixSize(TRUE);

    // The press is needed besides the command: it is the moment to note whether that same press
    // has just closed the view.
    m_sinks.Subscribe(m_button, FQEVT_COMMAND, &CFqMonthCalCtrl::OnCalendarButton);
    m_sinks.Subscribe(m_button, FQEVT_LBUTTONDOWN, &CFqMonthCalCtrl::OnCalendarPress);
    m_sinks.Subscribe(m_dropView, FQEVT_HIDDEN, &CFqMonthCalCtrl::OnViewHidden);
    m_sinks.Subscribe(m_dropView, FQEVT_CALENDARDATESELECTED, &CFqMonthCalCtrl::OnDateSelected);
    for (int id : {FQEVT_CALENDARHELP, FQEVT_CALENDARYEARCHANGED, FQEVT_CALENDARMONTHCHANGED})
        m_sinks.SubscribeEx(m_dropView, id, &CFqMonthCalCtrl::Refire);
    LayoutChildren();
    return S_OK;
}

HRESULT CFqMonthCalCtrl::Uninit()
{
    m_dropView = nullptr;
    m_button = nullptr;
    m_edit = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqMonthCalCtrl::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Bool(L"onlyHotDateCanSel", m_dropView.p, &IFqDropView::put_onlyHotDateCanSel);
    read.Bool(L"showHelpBtn", m_dropView.p, &IFqDropView::put_showHelpBtn);
    read.Bool(L"showCloseBtn", m_dropView.p, &IFqDropView::put_showCloseBtn);
    read.Bool(L"showEditor", this, &CFqMonthCalCtrl::put_showEditor);
    read.Enum(L"dropViewDirection", this, &CFqMonthCalCtrl::put_dropViewDirection);
    return S_OK;
}

HRESULT CFqMonthCalCtrl::put_toolTip(BSTR text)
{
    return m_button ? m_button->put_toolTip(text) : E_FAIL;
}

HRESULT CFqMonthCalCtrl::get_toolTip(BSTR *text)
{
    return m_button ? m_button->get_toolTip(text) : E_FAIL;
}

HRESULT CFqMonthCalCtrl::CalcSize(int, int, SIZE *size)
{
    // The hints are ignored: the control measures 100 by 22 with the text box and 20 by 22
    // without.
    if (!size)
        return E_POINTER;
    *size = SIZE{m_showEditor ? kEditorWidth : kButtonWidth, kHeight};
    return S_OK;
}

void CFqMonthCalCtrl::LayoutChildren()
{
    // The button keeps its 20 pixels at the right and the text box gets the rest: at a width of
    // 100 the box spans 0 to 80 and the button 80 to 100. At the width of 20 measured without the
    // box, the box's rectangle is empty.
    SIZE size = {0, 0};
    get_size(&size);
    if (m_edit)
        m_edit->put_rect(RECT{0, 0, size.cx - kButtonWidth, size.cy});
    if (m_button)
        m_button->put_rect(RECT{size.cx - kButtonWidth, 0, size.cx, size.cy});
}

HRESULT CFqMonthCalCtrl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                        BOOL *continueRoute)
{
    // Only the control's own size counts here; LayoutChildren itself sets those of the box and the
    // button.
    if (record && record->dwMsgId == FQMSG_SIZECHANGE && target && atl::IsSameObject(target, GetSelfFrame()))
        LayoutChildren();
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

// ---- the drop view's properties

HRESULT CFqMonthCalCtrl::get_onlyHotDateCanSel(int *value)
{
    return FqGetFromPart(m_dropView, &IFqDropView::get_onlyHotDateCanSel, value);
}

HRESULT CFqMonthCalCtrl::put_onlyHotDateCanSel(int value)
{
    // Despite its name, FqGetFromPart also serves setters and plain calls.
    return FqGetFromPart(m_dropView, &IFqDropView::put_onlyHotDateCanSel, value);
}

HRESULT CFqMonthCalCtrl::get_showHelpBtn(int *value)
{
    return FqGetFromPart(m_dropView, &IFqDropView::get_showHelpBtn, value);
}

HRESULT CFqMonthCalCtrl::put_showHelpBtn(int value)
{
    return FqGetFromPart(m_dropView, &IFqDropView::put_showHelpBtn, value);
}

HRESULT CFqMonthCalCtrl::get_showCloseBtn(int *value)
{
    return FqGetFromPart(m_dropView, &IFqDropView::get_showCloseBtn, value);
}

HRESULT CFqMonthCalCtrl::put_showCloseBtn(int value)
{
    return FqGetFromPart(m_dropView, &IFqDropView::put_showCloseBtn, value);
}

HRESULT CFqMonthCalCtrl::AddHotDate(int year, int month, int day, IJvData *data)
{
    return FqGetFromPart(m_dropView, &IFqDropView::AddHotDate, year, month, day, data);
}

HRESULT CFqMonthCalCtrl::ClearHotDates()
{
    return FqGetFromPart(m_dropView, &IFqDropView::ClearHotDates);
}

HRESULT CFqMonthCalCtrl::get_date(int *year, int *month, int *day)
{
    // This is the view's date, not the stored one; OnCalendarButton sets the view back to the
    // stored date at each click.
    return FqGetFromPart(m_dropView, &IFqDropView::get_date, year, month, day);
}

HRESULT CFqMonthCalCtrl::put_yearRange(int minYear, int maxYear)
{
    return FqGetFromPart(m_dropView, &IFqDropView::put_yearRange, minYear, maxYear);
}

HRESULT CFqMonthCalCtrl::put_today(int year, int month, int day)
{
    return FqGetFromPart(m_dropView, &IFqDropView::put_today, year, month, day);
}

// ---- its own

FQ_FIELD_GETTER(CFqMonthCalCtrl, showEditor, int, m_showEditor)

HRESULT CFqMonthCalCtrl::put_showEditor(int value)
{
    // Stored even without a text box, for AttachTo to apply. With one, the measured width changes
    // as well, so the automatic size is invalidated before the layout.
    m_showEditor = value;
    if (m_edit) {
        m_edit->put_hidden(value ? FALSE : TRUE);
        InvalidateAutoSize();
        LayoutChildren();
    }
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqMonthCalCtrl, dropViewDirection, int, m_direction)

HRESULT CFqMonthCalCtrl::put_date(int year, int month, int day)
{
    // The text and the stored date change first; the result is the view's answer alone.
    if (m_edit) {
        m_edit->put_text(CJvBSTR(FqCalendar::DateText(year, month, day).c_str()));
        m_year = year;
        m_month = month;
        m_day = day;
    }
    return m_dropView ? m_dropView->put_date(year, month, day) : E_FAIL;
}

// ---- the button and the view

POINT CFqMonthCalCtrl::DropPosition(SIZE view) const
{
    RECT c = {0, 0, 0, 0};
    // GetScreenRect is not const, though it is only used for reading here.
    const_cast<CFqMonthCalCtrl *>(this)->GetScreenRect(&c);
    switch (m_direction) {
    case kAboveFromLeft:
        return POINT{c.left, c.top - view.cy};
    case kAboveToRight:
        return POINT{c.right - view.cx, c.top - view.cy};
    case kBelowFromLeft:
        return POINT{c.left, c.bottom};
    case kBelowToRight:
        return POINT{c.right - view.cx, c.bottom};
    default: {
        // Starts below, lined up at the left, and flips each axis on its own. With the control at
        // 978 to 1000, a view 200 high and a screen 1080 high, 1200 passes the edge, so the view
        // opens at 778. The limits are those of the primary screen.
        POINT at = {c.left, c.bottom};
        if (c.bottom + view.cy > ::GetSystemMetrics(SM_CYSCREEN))
            at.y = c.top - view.cy;
        if (c.right + view.cx > ::GetSystemMetrics(SM_CXSCREEN))
            at.x = c.right - view.cx;
        return at;
    }
    }
}

HRESULT CFqMonthCalCtrl::OnCalendarPress(IJvData *)
{
    // Moves the note of OnViewHidden on to the coming click and clears it. A press that closed
    // nothing carries over false, so an older note cannot affect a later click.
    m_openAtPress = m_hiddenByPress;
    m_hiddenByPress = false;
    return S_OK;
}

HRESULT CFqMonthCalCtrl::OnViewHidden(IJvData *args)
{
    RECT button = {0, 0, 0, 0};
    int x = 0, y = 0;
    // True only if the hide came with a point inside the button, in screen coordinates, while the
    // left mouse button is still down. A hide for another reason resets the flag, and the next
    // click opens the view.
    m_hiddenByPress = args && m_button && SUCCEEDED(m_button->GetScreenRect(&button)) &&
                      SUCCEEDED(args->GetInt(L"nX", &x)) && SUCCEEDED(args->GetInt(L"nY", &y)) &&
                      ::PtInRect(&button, POINT{x, y}) && (::GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    return S_OK;
}

HRESULT CFqMonthCalCtrl::OnCalendarButton(IJvData *)
{
    if (!m_dropView)
        return S_OK;
    // Kept through the listeners of the events below.
    atl::CComPtr<IFqDropView> view = m_dropView;
    BOOL visible = FALSE;
    view->IsVisible(&visible);
    // If this press has just closed the view, IsVisible says no, but the click must count as
    // closing; otherwise the view would open again at once.
    visible = visible || m_openAtPress;
    m_openAtPress = false;
    // The view returns to the control's date, whatever it showed last.
    view->put_date(m_year, m_month, m_day);
    // Listeners hear of the drop before the view is measured and shown, so changes they make to it
    // still count.
    if (!visible)
        FireEvent(FQEVT_CALENDARDROPDOWN, nullptr);
    SIZE size = {0, 0};
    view->get_size(&size);
    view->put_location(DropPosition(size));
    return view->ShowFloating(visible ? FALSE : TRUE, FALSE);
}

HRESULT CFqMonthCalCtrl::OnDateSelected(IJvData *args)
{
    // While the listeners run, the text box still shows the previous date. The view is checked
    // only afterwards, since a listener may have caused Uninit, which releases it.
    FireEvent(FQEVT_CALENDARDATESELECTED, args);
    int year = 0, month = 0, day = 0;
    if (m_dropView && SUCCEEDED(m_dropView->get_date(&year, &month, &day)))
        put_date(year, month, day);
    return S_OK;
}

HRESULT CFqMonthCalCtrl::Refire(int eventId, IFqEventSupporter *, IJvData *args)
{
    // The id comes from SubscribeEx, so one handler can pass on several events unchanged.
    return FireEvent(eventId, args);
}
